// Under Wine (tests/wine/under-wine): each listed COM port of the program
// (COM1 ... COM6) becomes the near end of one of the harness's null-modem
// cables ($QUORVEL_COM_PAIRS, "COM5:COM6 COM7:COM8"), defined as a DOS device
// while the object lives; the cable's far end is the port's board. The other
// ports of the program's range have no device. The serial unit's port table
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
  // Throws std::runtime_error when the harness has fewer cables than ports.
  explicit MappedPorts(const std::vector<int>& ports);
  ~MappedPorts();
  MappedPorts(const MappedPorts&) = delete;
  MappedPorts& operator=(const MappedPorts&) = delete;

  PtyPort& Board(int port) { return *FBoards.at(port); }

 private:
  std::vector<std::string> FDefined;
  std::map<int, std::unique_ptr<PtyPort>> FBoards;
};
