// Test stand-in for a host program: prints its working folder and arguments,
// one a line, and exits with the code given by RECORDER_EXIT (default 0).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  char cwd[PATH_MAX];
  std::printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
  const char* code = std::getenv("RECORDER_EXIT");
  return code ? std::atoi(code) : 0;
}
