#include "Serial.h"

namespace {

std::array<bool, MaxCOMPort + 1> gPortPresent{};
std::array<int, MaxCOMPort> gPortNumbers{};

// COM3 and COM4 always count as present, so no list built from the table is empty.
bool AlwaysPresent(int port) { return port == 3 || port == 4; }

bool Answers(int port) {
  COMMCONFIG config{};
  DWORD size = sizeof config;
  return GetDefaultCommConfigA(PortName(port).c_str(), &config, &size) != 0;
}

// The unit's initialisation: the table is filled before main.
const bool gProbed = (ProbePorts(), true);

}  // namespace

const std::array<bool, MaxCOMPort + 1>& PortPresent = gPortPresent;
const std::array<int, MaxCOMPort>& PortNumbers = gPortNumbers;

void ProbePorts() {
  gPortPresent.fill(false);
  gPortNumbers.fill(0);
  int slot = 0;
  for (int port = 1; port <= MaxCOMPort; ++port) {
    gPortPresent[port] = Answers(port) || AlwaysPresent(port);
    if (gPortPresent[port]) gPortNumbers[slot++] = port;
  }
}

int PortIndexOf(int p) {
  if (p < 1 || p > MaxCOMPort || !PortPresent[p]) return 0;
  int slot = 0;
  while (PortNumbers[slot] != p) ++slot;
  return slot;
}

AnsiString PortName(int port) { return "COM" + std::to_string(port); }

std::vector<AnsiString> PresentPortNames() {
  std::vector<AnsiString> names;
  for (int port : PortNumbers)
    if (port > 0) names.push_back(PortName(port));
  return names;
}
