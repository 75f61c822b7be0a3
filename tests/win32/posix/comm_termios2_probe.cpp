/*
 * Asks the kernel for a tty's output rate as a plain number, through a descriptor that lives for
 * one call.
 */
#include "comm_termios2_probe.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace termios2probe {

unsigned OutputRate(const char* path) {
  // O_NOCTTY keeps the tty from becoming the controlling terminal, and O_NONBLOCK keeps open from
  // waiting for a carrier.
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  ::termios2 t{};
  const bool ok = ioctl(fd, TCGETS2, &t) == 0;
  close(fd);
  return ok ? t.c_ospeed : 0;
}

}  // namespace termios2probe
