// Whole writes and bounded reads on a non-blocking descriptor (a port or a
// pseudo-terminal's master), as the tests' stand-ins for boards use them.
#pragma once

#include <chrono>
#include <string>

// Writes all bytes, waiting while the descriptor is full; throws
// std::runtime_error naming `what` when the write fails.
void WriteAll(int fd, const std::string& bytes, const char* what);

// Reads until `count` bytes came, the deadline passed or the read failed.
std::string ReadUpTo(int fd, std::size_t count, std::chrono::milliseconds deadline);
