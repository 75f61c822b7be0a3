/*
 * Turns the harness's cable list into boards: each requested port is matched with the cable at its
 * position, the near end is reset, and the far end is opened as the board. The serial unit's ports
 * are probed after that.
 */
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
  // Words split at white space, so an empty value gives no cables, and the constructor then throws
  // for the first port asked for.
  std::istringstream words(pairs);
  for (std::string word; words >> word;) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) throw std::runtime_error("QUORVEL_COM_PAIRS: no NEAR:FAR in " + word);
    cables.push_back({word.substr(0, colon), word.substr(colon + 1)});
  }
  return cables;
}

// No bytes left from an earlier test, and the near end's lines off.
void ResetNearEnd(const std::string& name) {
  const HANDLE h =
      CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw std::runtime_error("opening " + name + " failed, error " + std::to_string(GetLastError()));
  const bool reset =
      PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR) && EscapeCommFunction(h, CLRDTR) && EscapeCommFunction(h, CLRRTS);
  // Saved before CloseHandle, which may change the last error.
  const DWORD error = GetLastError();
  // The handle was opened without sharing, so it must be closed before the port under test can
  // open this end.
  CloseHandle(h);
  if (!reset) throw std::runtime_error("resetting " + name + " failed, error " + std::to_string(error));
}

}  // namespace

MappedPorts::MappedPorts(const std::vector<int>& ports) {
  const std::vector<Cable> cables = HarnessCables();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const std::string name = PortName(ports[i]);
    // With COM5:COM6 COM7:COM8, ports {1, 7} pass: 1 is position 0 plus one, COM7 the second near
    // end. Port {2} alone throws.
    const bool linked = i < cables.size() && (name == cables[i].nearEnd || ports[i] == static_cast<int>(i) + 1);
    if (!linked) throw std::runtime_error("the harness has no cable for " + name + " as port " + std::to_string(i + 1));
    ResetNearEnd(cables[i].nearEnd);
    FBoards[ports[i]] = std::make_unique<PtyPort>(cables[i].farEnd);
  }
  ProbePorts();
}
