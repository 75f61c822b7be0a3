// A pipe for tests that hand one end to a started program and read what it
// wrote, on both hosts.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <string>

// A pipe whose ends no program inherits unless it is handed over.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
#ifdef _WIN32
    EXPECT_EQ(_pipe(fds, 4096, _O_BINARY | _O_NOINHERIT), 0);
#else
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
#endif
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    CloseWrite();
    if (read >= 0) close(read);
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  // Everything until every writer has gone.
  std::string ReadAll() {
    CloseWrite();
    std::string text;
    char buffer[4096];
    for (int got; (got = static_cast<int>(::read(read, buffer, sizeof buffer))) > 0;) text.append(buffer, got);
    return text;
  }
};
