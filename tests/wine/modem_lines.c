/* LD_PRELOAD library of the Wine tests: TIOCMGET, TIOCMSET, TIOCMBIS and
 * TIOCMBIC on pty slaves work on the emulated lines of modem_lines.h; every
 * other ioctl goes to the C library. Wine polls TIOCMGET for WaitCommEvent,
 * so no TIOCMIWAIT is needed. Without $QUORVEL_MODEM_LINES the table is the
 * process's own. A 32-bit program built with a 64-bit time_t (Wine's 32-bit
 * part is) calls __ioctl_time64 in place of ioctl, so the 32-bit library
 * answers under both names. */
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
typedef int (*ioctl_function)(int, unsigned long, ...);
static ioctl_function real_ioctl;
#ifdef __i386__
static ioctl_function real_ioctl_time64;
#endif
static pthread_once_t once = PTHREAD_ONCE_INIT;

static void map_table(void) {
  real_ioctl = (ioctl_function)dlsym(RTLD_NEXT, "ioctl");
#ifdef __i386__
  real_ioctl_time64 = (ioctl_function)dlsym(RTLD_NEXT, "__ioctl_time64");
#endif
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

/* The modem-line requests on a pty slave; every other goes to *real. */
static int modem_line_ioctl(const ioctl_function* real, int fd, unsigned long request, void* arg) {
  pthread_once(&once, map_table);
  if (request != TIOCMGET && request != TIOCMSET && request != TIOCMBIS && request != TIOCMBIC)
    return (*real)(fd, request, arg);
  struct modem_line* line = line_of(fd);
  if (!line) return (*real)(fd, request, arg);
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

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  return modem_line_ioctl(&real_ioctl, fd, request, arg);
}

#ifdef __i386__
int __ioctl_time64(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  return modem_line_ioctl(&real_ioctl_time64, fd, request, arg);
}
#endif
