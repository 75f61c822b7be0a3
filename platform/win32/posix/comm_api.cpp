// The Win32 communications functions on CommPort handles.
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "buildcommdcb.h"
#include "comm_port.h"
#include "errors.h"
#include "prefix.h"
#include "serial_device.h"
#include "text.h"

namespace {

constexpr DWORD CommConfigSize = sizeof(COMMCONFIG);
constexpr DWORD PST_RS232 = 1;

// "COMn" or "\\.\COMn", without regard to case.
std::optional<std::string> PortDevice(LPCSTR name) {
  if (!name) return std::nullopt;
  std::string_view port = name;
  if (port.substr(0, 4) == "\\\\.\\") port.remove_prefix(4);
  const std::string folded = win32text::FoldCase(port);
  const auto number = win32text::NumberAfter(folded, "com");
  // COM1 to COM999, written without leading zeros.
  if (!number || *number < 1 || *number > 999 || folded[3] == '0') return std::nullopt;
  return win32prefix::ComPortDevice(*number);
}

template <class Call>
BOOL OnPort(const char* name, HANDLE handle, Call&& call) {
  const auto port = win32handles::LookupAs<CommPort>(handle);
  if (!port) return FailWith(TraceFailure(std::string(name) + ": not a port handle", 0, ERROR_INVALID_HANDLE));
  return call(*port);
}

// A port call on the object that arg points to; a null arg is refused first.
template <class Arg, class Method>
BOOL OnPortWith(const char* name, HANDLE handle, Arg* arg, Method method) {
  if (!arg) return FailWith(TraceFailure(std::string(name) + ": null record", 0, ERROR_INVALID_PARAMETER));
  return OnPort(name, handle, [&](CommPort& p) { return (p.*method)(*arg); });
}

// A port already held, by this or another program: flock gives EWOULDBLOCK
// and TIOCEXCL EBUSY. Win32 reports "access denied" for that, at opening
// only; elsewhere these values mean something else.
bool HeldElsewhere(int err) { return err == EWOULDBLOCK || err == EBUSY; }

// Traces why the device did not open and fails with the Win32 code. A held
// port reads the same whichever lock holds it: EBUSY's text, named as held.
HANDLE FailOpening(const std::string& call, const std::string& device, const serialdevice::DeviceFailure& failure) {
  const std::string step = call + ": " + failure.step + " " + device;
  if (HeldElsewhere(failure.err))
    return FailWith(TraceFailure(step + " (held by another program)", EBUSY, ERROR_ACCESS_DENIED),
                    INVALID_HANDLE_VALUE);
  return FailWith(TraceFailure(step, failure.err, Win32ErrorFromErrno(failure.err)), INVALID_HANDLE_VALUE);
}

}  // namespace

// Never opens the device: opening raises DTR, and DTR resets most boards.
BOOL GetDefaultCommConfigA(LPCSTR name, COMMCONFIG* config, LPDWORD size) {
  if (!size) return FailWith(ERROR_INVALID_PARAMETER);
  const auto device = PortDevice(name);
  if (!device) return FailWith(ERROR_FILE_NOT_FOUND);  // no port of that name at all: nothing hidden
  // A mapped device that is not there hides the port from the program's
  // list; the trace says which and why.
  if (const std::string why = serialdevice::WhyAbsent(*device); !why.empty())
    return FailWith(TraceFailure(std::string("GetDefaultCommConfigA ") + name + ": " + *device + ": " + why, 0,
                                 ERROR_FILE_NOT_FOUND));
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
HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD flagsAndAttributes, HANDLE) {
  const std::string call = std::string("CreateFileA ") + (name ? name : "(null)");
  const auto device = PortDevice(name);
  if (!device) return FailWith(TraceFailure(call + ": no such port", 0, ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE);
  serialdevice::DeviceFailure failure;
  serialdevice::UniqueFd fd = serialdevice::OpenExclusive(*device, failure);
  if (!fd) return FailOpening(call, *device, failure);
  try {
    return win32handles::Insert(
        std::make_shared<CommPort>(std::move(fd), (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0, name));
  } catch (const std::system_error& e) {
    const int err = e.code().value();
    return FailWith(TraceFailure(call + ": " + e.what(), err, Win32ErrorFromErrno(err)), INVALID_HANDLE_VALUE);
  }
}

BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD) {
  return OnPort("SetupComm", port, [&](CommPort& p) { return p.Setup(inQueue); });
}

BOOL BuildCommDCBA(LPCSTR mode, DCB* dcb) { return BuildDcb(mode, dcb); }

BOOL GetCommState(HANDLE port, DCB* dcb) { return OnPortWith("GetCommState", port, dcb, &CommPort::GetState); }

BOOL SetCommState(HANDLE port, DCB* dcb) { return OnPortWith("SetCommState", port, dcb, &CommPort::SetState); }

BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
  return OnPortWith("GetCommTimeouts", port, timeouts, &CommPort::GetTimeouts);
}

BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
  return OnPortWith("SetCommTimeouts", port, timeouts, &CommPort::SetTimeouts);
}

BOOL GetCommMask(HANDLE port, LPDWORD mask) { return OnPortWith("GetCommMask", port, mask, &CommPort::GetMask); }

BOOL SetCommMask(HANDLE port, DWORD mask) {
  return OnPort("SetCommMask", port, [&](CommPort& p) { return p.SetMask(mask); });
}

BOOL WaitCommEvent(HANDLE port, LPDWORD events, OVERLAPPED* overlapped) {
  return OnPort("WaitCommEvent", port, [&](CommPort& p) { return p.WaitEvent(events, overlapped); });
}

BOOL ClearCommError(HANDLE port, LPDWORD errors, COMSTAT* stat) {
  return OnPort("ClearCommError", port, [&](CommPort& p) { return p.ClearError(errors, stat); });
}

BOOL GetCommModemStatus(HANDLE port, LPDWORD status) {
  return OnPortWith("GetCommModemStatus", port, status, &CommPort::ModemStatus);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, OVERLAPPED* overlapped) {
  if (!buffer && count) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort("ReadFile", file,
                [&](CommPort& p) { return p.Read(static_cast<char*>(buffer), count, done, overlapped); });
}

// Stronger than Win32: a write left pending works on a copy of the bytes,
// so the caller's buffer need not outlive the call.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, OVERLAPPED* overlapped) {
  if (!buffer && count) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort("WriteFile", file,
                [&](CommPort& p) { return p.Write(static_cast<const char*>(buffer), count, done, overlapped); });
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, LPDWORD done, BOOL wait) {
  if (!overlapped) return FailWith(ERROR_INVALID_PARAMETER);
  return OnPort("GetOverlappedResult", file, [&](CommPort& p) { return p.Result(overlapped, done, wait != FALSE); });
}

BOOL CancelIoEx(HANDLE file, OVERLAPPED* overlapped) {
  return OnPort("CancelIoEx", file, [&](CommPort& p) { return p.Cancel(overlapped); });
}
