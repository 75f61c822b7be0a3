/* null_modem LINK_A LINK_B [LINK_A LINK_B ...]: null-modem cables between
 * pseudo-terminals for the Wine tests. Each pair of links names the slaves
 * of two fresh ptys (raw, 8 data bits) whose masters this program joins:
 * what one end writes, the other reads, in order and unchanged. The cables go
 * into the modem-line table ($QUORVEL_MODEM_LINES, see modem_lines.h), so
 * each end sees the other's DTR and RTS. Prints "ready" once every link is
 * there; runs until a signal ends it. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "modem_lines.h"

enum { MAX_ENDS = 16, BUFFER = 1 << 16 };

/* One end of a cable: the master this program holds, the slave it keeps
 * open so the master stays usable while the Windows side closes and reopens
 * the port, and the bytes read from the other end not yet written here. */
struct end {
  int master, slave;
  char pending[BUFFER];
  size_t start, count;
};

static struct end ends[MAX_ENDS];

static void fail(const char* what) {
  fprintf(stderr, "null_modem: %s: %s\n", what, strerror(errno));
  exit(1);
}

static int table_index(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) fail("fstat");
  return modem_line_index(major(st.st_rdev), minor(st.st_rdev));
}

static void open_end(struct end* e, const char* link) {
  e->master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (e->master < 0 || grantpt(e->master) != 0 || unlockpt(e->master) != 0) fail("posix_openpt");
  const char* slave = ptsname(e->master);
  e->slave = open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (e->slave < 0) fail(slave);
  struct termios raw;
  if (tcgetattr(e->slave, &raw) != 0) fail("tcgetattr");
  cfmakeraw(&raw);
  if (tcsetattr(e->slave, TCSANOW, &raw) != 0) fail("tcsetattr");
  unlink(link);
  if (symlink(slave, link) != 0) fail(link);
}

static void join_in_table(const struct end* a, const struct end* b) {
  const char* path = getenv("QUORVEL_MODEM_LINES");
  if (!path) {
    fprintf(stderr, "null_modem: QUORVEL_MODEM_LINES is not set\n");
    exit(1);
  }
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) fail(path);
  struct modem_line* table = mmap(NULL, sizeof *table * MODEM_LINES_PTYS, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (table == MAP_FAILED) fail("mmap");
  const int ia = table_index(a->slave), ib = table_index(b->slave);
  if (ia < 0 || ib < 0) {
    fprintf(stderr, "null_modem: a pty slave outside majors 136-143\n");
    exit(1);
  }
  table[ia] = (struct modem_line){0, ib + 1, 0};
  table[ib] = (struct modem_line){0, ia + 1, 0};
  munmap(table, sizeof *table * MODEM_LINES_PTYS);
}

/* Moves what one master has to read into the other end's pending bytes, and
 * writes pending bytes as far as the master takes them. */
static void carry(struct end* from, struct end* to) {
  if (to->count == 0) {
    const ssize_t n = read(from->master, to->pending, sizeof to->pending);
    if (n > 0) to->start = 0, to->count = (size_t)n;
  }
  while (to->count > 0) {
    const ssize_t n = write(to->master, to->pending + to->start, to->count);
    if (n <= 0) break;
    to->start += (size_t)n;
    to->count -= (size_t)n;
  }
}

static volatile sig_atomic_t ending;
static void end_on_signal(int sig) { ending = sig; }

int main(int argc, char** argv) {
  const int count = argc - 1;
  if (count < 2 || count % 2 != 0 || count > MAX_ENDS) {
    fprintf(stderr, "usage: null_modem LINK_A LINK_B [LINK_A LINK_B ...]\n");
    return 2;
  }
  for (int i = 0; i < count; ++i) open_end(&ends[i], argv[i + 1]);
  for (int i = 0; i < count; i += 2) join_in_table(&ends[i], &ends[i + 1]);
  struct sigaction sa = {.sa_handler = end_on_signal};
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);
  sigaction(SIGHUP, &sa, NULL);
  printf("ready\n");
  fflush(stdout);

  struct pollfd fds[MAX_ENDS];
  while (!ending) {
    for (int i = 0; i < count; ++i) {
      const struct end* other = &ends[i ^ 1];
      /* Read only while the other end has room; write while bytes wait. */
      fds[i] = (struct pollfd){ends[i].master, (other->count == 0 ? POLLIN : 0) | (ends[i].count ? POLLOUT : 0), 0};
    }
    if (poll(fds, (nfds_t)count, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < count; ++i)
      if (fds[i].revents & (POLLIN | POLLOUT)) carry(&ends[i], &ends[i ^ 1]);
    for (int i = 0; i < count; ++i)
      if (fds[i].revents & POLLOUT) carry(&ends[i ^ 1], &ends[i]);
  }
  for (int i = 0; i < count; ++i) unlink(argv[i + 1]);
  return 0;
}
