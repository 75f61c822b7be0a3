// The Win32 communications functions on CommPort handles.
#include <regex>
#include <string>
#include <system_error>

#include "comm_port.h"
#include "errors.h"
#include "prefix.h"
#include "serial_device.h"

namespace {

// The least a caller's buffer must hold, and also the value written back to *size, on success as
// well as when the buffer is too small.
constexpr DWORD CommConfigSize = sizeof(COMMCONFIG);
constexpr DWORD PST_RS232 = 1;


// "COMn" or "\\.\COMn", without regard to case.
std::optional<std::string> PortDevice(LPCSTR name) {
  // Static, so the pattern is compiled once, on the first call. Group 2 is the number: a first
  // digit 1 to 9 and at most two more, so "COM1" and "com999" match while "COM0", "COM01" and
  // "COM1000" do not.
  static const std::regex portName(R"((\\\\\.\\)?com([1-9][0-9]{0,2}))", std::regex::icase);
  std::cmatch m;
  if (!name || !std::regex_match(name, m, portName)) return std::nullopt;
  // At most three digits get here, so stoi cannot overflow: "\\.\COM12" gives 12.
  return win32prefix::ComPortDevice(std::stoi(m[2]));
}

// Runs call on the CommPort behind handle and passes its BOOL through. If the lookup yields no
// CommPort, call never runs, so the lambdas below can use their reference unchecked.
template <class Call>
BOOL OnPort(HANDLE handle, Call&& call) {
  const auto port = win32handles::LookupAs<CommPort>(handle);
  return port ? call(*port) : FailWith(ERROR_INVALID_HANDLE);
}

// A port call on the object that arg points to; a null arg is refused first.
template <class Arg, class Method>
BOOL OnPortWith(HANDLE handle, Arg* arg, Method method) {
  // Must come before *arg is formed, as the method takes a reference. A null arg therefore wins
  // over a bad handle.
  if (!arg) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort(handle, [&](CommPort& p) { return (p.*method)(*arg); });
}

}  // namespace

// Never opens the device: opening raises DTR, and DTR resets most boards.
BOOL GetDefaultCommConfigA(LPCSTR name, COMMCONFIG* config, LPDWORD size) {
  if (!size) return FailWith(ERROR_INVALID_PARAMETER);
  const auto device = PortDevice(name);
  // Tested before the buffer, so a caller that only asks for the size, with a null config, still
  // learns that the port is absent.
  if (!device || !serialdevice::IsPresent(*device)) return FailWith(ERROR_FILE_NOT_FOUND);
  if (!config || *size < CommConfigSize) {
    *size = CommConfigSize;
    return FailWith(ERROR_INSUFFICIENT_BUFFER);
  }
  *config = COMMCONFIG{};
  config->dwSize = CommConfigSize;
  config->wVersion = 1;
  config->dcb = DefaultDcb();
  config->dwProviderSubType = PST_RS232;
  *size = CommConfigSize;
  return TRUE;
}

// Opens COM ports only; a port is always exclusive, whatever the share mode.
HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD flagsAndAttributes, HANDLE) {
  const auto device = PortDevice(name);
  if (!device) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  int err = 0;
  serialdevice::UniqueFd fd = serialdevice::OpenExclusive(*device, err);
  if (!fd) {
    // Called only to set the last error; its FALSE is dropped because a failed open must return
    // INVALID_HANDLE_VALUE. EBUSY, for one, becomes ERROR_ACCESS_DENIED.
    FailWithErrno(err);
    return INVALID_HANDLE_VALUE;
  }
  // A std::system_error from building or inserting the port becomes a Win32 failure here, its code
  // read as an errno value; other exceptions pass through.
  try {
    return win32handles::Insert(
        std::make_shared<CommPort>(std::move(fd), (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0));
  } catch (const std::system_error& e) {
    FailWithErrno(e.code().value());
    return INVALID_HANDLE_VALUE;
  }
}

// The output queue size is accepted and ignored.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD) {
  return OnPort(port, [&](CommPort& p) { return p.Setup(inQueue); });
}

BOOL GetCommState(HANDLE port, DCB* dcb) { return OnPortWith(port, dcb, &CommPort::GetState); }

BOOL SetCommState(HANDLE port, DCB* dcb) { return OnPortWith(port, dcb, &CommPort::SetState); }

BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) { return OnPortWith(port, timeouts, &CommPort::GetTimeouts); }

BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) { return OnPortWith(port, timeouts, &CommPort::SetTimeouts); }

BOOL GetCommMask(HANDLE port, LPDWORD mask) { return OnPortWith(port, mask, &CommPort::GetMask); }

BOOL SetCommMask(HANDLE port, DWORD mask) {
  return OnPort(port, [&](CommPort& p) { return p.SetMask(mask); });
}

// Both pointers go to the port as they come, null included, so WaitEvent has to deal with null
// itself.
BOOL WaitCommEvent(HANDLE port, LPDWORD events, OVERLAPPED* overlapped) {
  return OnPort(port, [&](CommPort& p) { return p.WaitEvent(events, overlapped); });
}

BOOL ClearCommError(HANDLE port, LPDWORD errors, COMSTAT* stat) {
  return OnPort(port, [&](CommPort& p) { return p.ClearError(errors, stat); });
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, OVERLAPPED* overlapped) {
  // A null buffer is refused only when bytes are wanted; a read of zero bytes may pass null.
  if (!buffer && count) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort(file, [&](CommPort& p) { return p.Read(static_cast<char*>(buffer), count, done, overlapped); });
}

// Stronger than Win32: a write left pending works on a copy of the bytes,
// so the caller's buffer need not outlive the call.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, OVERLAPPED* overlapped) {
  if (!buffer && count) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort(file,
                [&](CommPort& p) { return p.Write(static_cast<const char*>(buffer), count, done, overlapped); });
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, LPDWORD done, BOOL wait) {
  if (!overlapped) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort(file, [&](CommPort& p) { return p.Result(overlapped, done, wait != FALSE); });
}
