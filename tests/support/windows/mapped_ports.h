// Under Wine (tests/wine/under-wine): the listed COM ports of the program
// are the near ends of the harness's null-modem cables ($QUORVEL_COM_PAIRS,
// "COM5:COM6 COM7:COM8"), the n-th port the n-th cable's; the cable's far
// end is the port's board. Wine finds a port by the prefix's link alone, so
// the harness has made the links: the n-th port is either the n-th cable's
// near end itself or COMn (COM1 is COM5, COM2 is COM7). Other ports of the
// program's range have no link, so no device. The serial unit's port table
// is probed again, as on Linux. Every cable starts clean: no bytes waiting,
// DTR and RTS off at both ends.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Serial.h"
#include "pty_port.h"

class MappedPorts {
 public:
  explicit MappedPorts(std::initializer_list<int> ports) : MappedPorts(std::vector<int>(ports)) {}
  // Throws std::runtime_error when the harness has no such cables.
  explicit MappedPorts(const std::vector<int>& ports);
  ~MappedPorts() = default;
  MappedPorts(const MappedPorts&) = delete;
  MappedPorts& operator=(const MappedPorts&) = delete;

  PtyPort& Board(int port) { return *FBoards.at(port); }

 private:
  std::map<int, std::unique_ptr<PtyPort>> FBoards;
};
