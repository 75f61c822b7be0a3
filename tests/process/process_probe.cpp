// Prints the program's own file and folder, a line each, as the process
// library sees them.
#include <cstdio>

#include "process.h"

int main() {
  std::printf("%s\n%s\n", process::ProgramFile().value_or("?").c_str(), process::ProgramFolder().value_or("?").c_str());
}
