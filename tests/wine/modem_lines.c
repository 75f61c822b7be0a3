/* LD_PRELOAD library of the Wine tests: TIOCMGET, TIOCMSET, TIOCMBIS and
 * TIOCMBIC on pty slaves work on the emulated lines of modem_lines.h; every
 * other ioctl goes to the C library. Wine polls TIOCMGET for WaitCommEvent,
 * so no TIOCMIWAIT is needed. Without $QUORVEL_MODEM_LINES the table is the
 * process's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "modem_lines.h"

static struct modem_line* table;
static int (*real_ioctl)(int, unsigned long, ...);
static pthread_once_t once = PTHREAD_ONCE_INIT;

static void map_table(void) {
  real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  const size_t size = sizeof(struct modem_line) * MODEM_LINES_PTYS;
  const char* path = getenv("QUORVEL_MODEM_LINES");
  const int fd = path ? open(path, O_RDWR | O_CLOEXEC) : -1;
  void* shared = fd >= 0 ? mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (fd >= 0) close(fd);
  if (shared == MAP_FAILED) shared = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  table = shared == MAP_FAILED ? NULL : shared;
}

static struct modem_line* line_of(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return NULL;
  const int index = modem_line_index(major(st.st_rdev), minor(st.st_rdev));
  return index < 0 || !table ? NULL : &table[index];
}

/* What the slave's user reads: its own driven lines, and the other end's as
 * a null-modem cable crosses them. */
static int status_of(const struct modem_line* line) {
  int bits = (int)__atomic_load_n(&line->driven, __ATOMIC_SEQ_CST);
  const int32_t peer = __atomic_load_n(&line->peer, __ATOMIC_SEQ_CST);
  if (peer > 0 && peer <= MODEM_LINES_PTYS) {
    const uint32_t other = __atomic_load_n(&table[peer - 1].driven, __ATOMIC_SEQ_CST);
    if (other & TIOCM_DTR) bits |= TIOCM_DSR | TIOCM_CD;
    if (other & TIOCM_RTS) bits |= TIOCM_CTS;
  }
  return bits;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  pthread_once(&once, map_table);
  if (request != TIOCMGET && request != TIOCMSET && request != TIOCMBIS && request != TIOCMBIC)
    return real_ioctl(fd, request, arg);
  struct modem_line* line = line_of(fd);
  if (!line) return real_ioctl(fd, request, arg);
  if (request == TIOCMGET) {
    *(int*)arg = status_of(line);
    return 0;
  }
  const uint32_t lines = (uint32_t) * (const int*)arg & (TIOCM_DTR | TIOCM_RTS);
  uint32_t before;
  if (request == TIOCMSET)
    before = __atomic_exchange_n(&line->driven, lines, __ATOMIC_SEQ_CST);
  else if (request == TIOCMBIS)
    before = __atomic_fetch_or(&line->driven, lines, __ATOMIC_SEQ_CST);
  else
    before = __atomic_fetch_and(&line->driven, ~lines, __ATOMIC_SEQ_CST);
  const uint32_t after = __atomic_load_n(&line->driven, __ATOMIC_SEQ_CST);
  if (!(before & TIOCM_DTR) && (after & TIOCM_DTR)) __atomic_add_fetch(&line->raises, 1, __ATOMIC_SEQ_CST);
  return 0;
}
