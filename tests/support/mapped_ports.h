// A temporary prefix that maps a fresh pseudo-terminal (a board) for each
// listed COM port, probed again as the serial unit's initialisation would have
// done in it. A prefix that maps no port at all holds a dangling com link, so
// the host's own devices stay out. For tests that link the serial unit.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Serial.h"
#include "pty_port.h"
#include "temp_prefix.h"

class MappedPorts {
 public:
  explicit MappedPorts(std::initializer_list<int> ports) : MappedPorts(std::vector<int>(ports)) {}
  explicit MappedPorts(const std::vector<int>& ports) {
    for (int port : ports) {
      FBoards[port] = std::make_unique<PtyPort>();
      FPrefix.Link("com" + std::to_string(port), FBoards[port]->SlavePath());
    }
    if (FBoards.empty()) FPrefix.Link("com9", FPrefix.Dir() + "/no-such-device");
    ProbePorts();
  }
  PtyPort& Board(int port) { return *FBoards.at(port); }

 private:
  TempPrefix FPrefix;
  std::map<int, std::unique_ptr<PtyPort>> FBoards;
};
