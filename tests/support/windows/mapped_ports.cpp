#include "mapped_ports.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

struct Cable {
  std::string nearEnd, farEnd;
};

// $QUORVEL_COM_PAIRS: "NEAR:FAR" words, one per cable.
std::vector<Cable> HarnessCables() {
  const char* pairs = std::getenv("QUORVEL_COM_PAIRS");
  if (!pairs) throw std::runtime_error("QUORVEL_COM_PAIRS is not set: run the tests in tests/wine/under-wine");
  std::vector<Cable> cables;
  std::istringstream words(pairs);
  for (std::string word; words >> word;) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) throw std::runtime_error("QUORVEL_COM_PAIRS: no NEAR:FAR in " + word);
    cables.push_back({word.substr(0, colon), word.substr(colon + 1)});
  }
  return cables;
}

// Removes every definition of the name, Wine's own for a host device too.
void RemoveDefinitions(const std::string& name) {
  for (int i = 0; i < 16 && DefineDosDeviceA(DDD_REMOVE_DEFINITION, name.c_str(), nullptr); ++i) {
  }
}

// No bytes left from an earlier test, and the near end's lines off.
void ResetNearEnd(const std::string& name) {
  const HANDLE h =
      CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw std::runtime_error("opening " + name + " failed, error " + std::to_string(GetLastError()));
  const bool reset =
      PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR) && EscapeCommFunction(h, CLRDTR) && EscapeCommFunction(h, CLRRTS);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!reset) throw std::runtime_error("resetting " + name + " failed, error " + std::to_string(error));
}

}  // namespace

MappedPorts::MappedPorts(const std::vector<int>& ports) {
  const std::vector<Cable> cables = HarnessCables();
  if (ports.size() > cables.size())
    throw std::runtime_error("the harness has " + std::to_string(cables.size()) + " cables for " +
                             std::to_string(ports.size()) + " ports");
  for (int port = 1; port <= MaxCOMPort; ++port) RemoveDefinitions(PortName(port));
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const Cable& cable = cables[i];
    const std::string name = PortName(ports[i]);
    if (name != cable.nearEnd) {
      if (!DefineDosDeviceA(DDD_RAW_TARGET_PATH, name.c_str(), ("\\??\\" + cable.nearEnd).c_str()))
        throw std::runtime_error("defining " + name + " failed, error " + std::to_string(GetLastError()));
      FDefined.push_back(name);
    }
    ResetNearEnd(cable.nearEnd);
    FBoards[ports[i]] = std::make_unique<PtyPort>(cable.farEnd);
  }
  ProbePorts();
}

MappedPorts::~MappedPorts() {
  FBoards.clear();
  for (const std::string& name : FDefined) RemoveDefinitions(name);
}
