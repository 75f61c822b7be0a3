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
  // The cable is pulled: the board's pseudo-terminal hangs up and the port's
  // link dangles, as a device link does (its pts number may go to another
  // program's pty). Returns the missing path the link names.
  std::string Unplug(int port) {
    Board(port).Hangup();
    const std::string missing = FPrefix.Dir() + "/unplugged-com" + std::to_string(port);
    FPrefix.Link("com" + std::to_string(port), missing);
    return missing;
  }
  // Plugged in again, as a new device: the port's link names a fresh
  // pseudo-terminal.
  void Replug(int port) {
    FBoards[port] = std::make_unique<PtyPort>();
    FPrefix.Link("com" + std::to_string(port), FBoards[port]->SlavePath());
  }

 private:
  TempPrefix FPrefix;
  std::map<int, std::unique_ptr<PtyPort>> FBoards;
};
