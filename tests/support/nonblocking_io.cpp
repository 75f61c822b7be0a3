/*
 * Wraps write and read in poll loops, so that callers can use a non-blocking descriptor as if it
 * blocked: WriteAll without a time limit, ReadUpTo with one.
 */
#include "nonblocking_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

void WriteAll(int fd, const std::string& bytes, const char* what) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      // The result does not matter: ready, timed out or interrupted, the loop tries the write
      // again.
      poll(&p, 1, 100);
    } else {
      throw std::runtime_error(std::string("write to ") + what + " failed");
    }
  }
}

std::string ReadUpTo(int fd, std::size_t count, std::chrono::milliseconds deadline) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + deadline;
  char buf[4096];
  while (got.size() < count && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in 50 ms slices lets the loop check the deadline often.
    if (poll(&p, 1, 50) <= 0) continue;
    // A read of 0 bytes does not end the loop; it polls on until the deadline.
    const ssize_t n = read(fd, buf, std::min(sizeof buf, count - got.size()));
    if (n > 0)
      got.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      break;
  }
  return got;
}
