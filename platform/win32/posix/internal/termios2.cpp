/*
 * Reads the driver's settings, changes only the rate fields and writes them back; the rate can be
 * read again afterwards.
 */
#include "termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace kernelrate {

int SetArbitraryRate(int fd, unsigned rate) {
  ::termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return errno;
  // Old rate bits left in either half would mix with BOTHER into another rate code.
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = rate;
  t.c_ospeed = rate;
  return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno;
}

unsigned KeptRate(int fd) {
  ::termios2 t{};
  return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

}  // namespace kernelrate
