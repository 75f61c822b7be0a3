/*
 * Drives a COM port through blocking Win32 calls. The constructor sets it to raw 8N1 with reads
 * that return at once, so Receive makes its own waiting by polling against a deadline, and Drain
 * is built on Receive. Failed calls become exceptions that carry the Windows error number.
 */
#include "pty_port.h"

#include <stdexcept>
#include <thread>

namespace {

// Reads the last error itself, so it must run before another API call can change it.
std::runtime_error Failure(const std::string& what, const std::string& port) {
  return std::runtime_error(what + " " + port + " failed, error " + std::to_string(GetLastError()));
}

}  // namespace

PtyPort::PtyPort(const std::string& comName) : FName(comName) {
  FHandle =
      CreateFileA(("\\\\.\\" + comName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (FHandle == INVALID_HANDLE_VALUE) throw Failure("opening", comName);
  // Reads return at once with what is there; writes wait until done.
  COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // GetCommState fills the whole block first, so the baud rate and the other fields not set below
  // keep their current values.
  if (!SetCommTimeouts(FHandle, &timeouts) || !GetCommState(FHandle, &dcb)) throw Failure("setting up", comName);
  dcb.fBinary = TRUE;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  // No byte waits for a line to come on, and XON and XOFF characters pass as plain data.
  dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  if (!SetCommState(FHandle, &dcb) || !PurgeComm(FHandle, PURGE_RXCLEAR | PURGE_TXCLEAR))
    throw Failure("setting up", comName);
}

PtyPort::~PtyPort() { CloseHandle(FHandle); }

void PtyPort::Send(const std::string& bytes) const {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(FHandle, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), &written, nullptr))
      throw Failure("writing to", FName);
    sent += written;
  }
}

std::string PtyPort::Receive(std::size_t count, std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::string got;
  char buf[4096];
  while (got.size() < count && std::chrono::steady_clock::now() < end) {
    DWORD read = 0;
    // Caps the read at the buffer and at what is still wanted, so surplus bytes stay for the next
    // call. For a count of 5000, a full first read of 4096 leaves 904.
    const DWORD want = static_cast<DWORD>(std::min(sizeof buf, count - got.size()));
    if (!ReadFile(FHandle, buf, want, &read, nullptr)) throw Failure("reading from", FName);
    got.append(buf, read);
    if (read == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

std::string PtyPort::Drain(std::chrono::milliseconds quiet) const {
  std::string got;
  for (;;) {
    // SIZE_MAX is out of reach, so each round lasts the full quiet time. With 200 ms, a short
    // burst returns after about 400 ms: one round with bytes, one without.
    const std::string more = Receive(SIZE_MAX, quiet);
    if (more.empty()) return got;
    got += more;
  }
}

void PtyPort::Hangup() {
  throw std::logic_error("the board on " + FName + " is a null-modem cable, which cannot vanish");
}

void PtyPort::Escape(DWORD function) const {
  if (!EscapeCommFunction(FHandle, function)) throw Failure("EscapeCommFunction on", FName);
}

DWORD PtyPort::ModemStatus() const {
  DWORD status = 0;
  if (!GetCommModemStatus(FHandle, &status)) throw Failure("GetCommModemStatus on", FName);
  return status;
}
