// A program for the process library's tests. Without arguments it prints
// its own file and folder, a line each, as the library sees them. On Windows,
// where the tests have no shell to script, it also does what a test asks:
//   argv ARG...   writes each argument followed by a NUL byte
//   exit CODE     ends with that exit code
//   sleep         waits ten minutes
//   report        prints its folder, then QUORVEL_TEST_KEPT, _SET and _NEW,
//                 reads a line and prints "read <line>"; writes "oops" to stderr
//   mark FILE     writes its folder and QUORVEL_TEST_SET into FILE.tmp, then
//                 renames it FILE
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "process.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as written, no CR added
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::string what = argc > 1 ? argv[1] : "";
  if (what.empty()) {
    std::printf("%s\n%s\n", process::ProgramFile().value_or("?").c_str(),
                process::ProgramFolder().value_or("?").c_str());
  } else if (what == "argv") {
    for (int i = 2; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
  } else if (what == "exit" && argc > 2) {
    return std::atoi(argv[2]);
  } else if (what == "sleep") {
    std::this_thread::sleep_for(std::chrono::minutes(10));
  } else if (what == "report") {
    std::cout << std::filesystem::current_path().string() << "\n"
              << Variable("QUORVEL_TEST_KEPT") << " " << Variable("QUORVEL_TEST_SET") << " "
              << Variable("QUORVEL_TEST_NEW") << "\n";
    std::string line;
    std::getline(std::cin, line);
    std::cout << "read " << line << std::endl;
    std::cerr << "oops" << std::endl;
  } else if (what == "mark" && argc > 2) {
    const std::string file = argv[2];
    std::ofstream(file + ".tmp") << std::filesystem::current_path().string() << "\n" << Variable("QUORVEL_TEST_SET");
    std::filesystem::rename(file + ".tmp", file);
  } else {
    std::fprintf(stderr, "process_probe: unknown request %s\n", what.c_str());
    return 2;
  }
  return 0;
}
