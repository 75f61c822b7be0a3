/*
 * Starts programs with CreateProcess and follows them through their process handle. Start and
 * StartDetached share Launch, which checks the folder, copies the standard handles, lists them for
 * inheritance, builds the command line and the environment block, and leaves the open process
 * handle to its caller. Start gives that handle to a Child, which waits on it, reads the exit code
 * once into FEnding and closes it in its destructor; StartDetached closes it at once, which does
 * not end the program. Failures in Launch go through Failed, so errno is set as on the other host.
 */
#include <windows.h>
// After <windows.h>:
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "process.h"

namespace process {
namespace {

constexpr UINT TerminatedCode = 1;  // as taskkill ends a program
constexpr const char* DefaultPathExt = ".COM;.EXE;.BAT;.CMD";

// errno for what a failed call left in GetLastError, which stays as it is.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return ENOEXEC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EINVAL;
  }
}

// Fails with the Win32 error: GetLastError and errno both tell it.
template <typename T>
T Failed(DWORD error, T result) {
  SetLastError(error);
  errno = ErrnoOf(error);
  return result;
}

// The lengths are passed along because a view, such as a name cut out of an entry, need not end
// with a zero.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// One argument as the Microsoft C runtime reads it back: as it is when it
// holds no blank, tab, line break or '"'; else quoted, where backslashes
// are literal except before a '"', which 2n+1 of them make a literal '"'
// and 2n of them (the closing quote) leave as n.
std::string QuotedArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// The runtime reads the program's path up to the next '"' when it starts
// with one, else up to a blank; a path never holds a '"'.
std::string CommandLine(const std::vector<std::string>& argv) {
  // argv must not be empty, which Launch checks first. The program's path is quoted by a simpler
  // rule that leaves its backslashes alone. An empty argument after it is written as "", so that
  // it still counts as one.
  const std::string& program = argv.front();
  std::string line =
      program.find_first_of(" \t") == std::string::npos && !program.empty() ? program : '"' + program + '"';
  for (std::size_t i = 1; i < argv.size(); ++i) line += ' ' + QuotedArgument(argv[i]);
  return line;
}

std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('=', 1));  // "=C:=C:\x" names "=C:"
}

// The caller's environment with the options' entries set over it, as a block
// sorted by name without regard to case, as Windows keeps it.
std::string EnvironmentBlock(const std::vector<std::string>& set) {
  // The options' entries go in first, and an inherited one is added only when none of them has its
  // name: with "Path=x" set, an inherited "PATH=y" is left out. The inherited block is a run of
  // zero-terminated strings closed by an empty one.
  std::vector<std::string> entries(set);
  if (char* inherited = GetEnvironmentStringsA()) {
    for (const char* entry = inherited; *entry; entry += std::string_view(entry).size() + 1)
      if (std::none_of(set.begin(), set.end(),
                       [&](const std::string& s) { return EqualNoCase(NameOf(s), NameOf(entry)); }))
        entries.emplace_back(entry);
    FreeEnvironmentStringsA(inherited);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(NameOf(a).size()), b.data(),
                          static_cast<int>(NameOf(b).size())) == CSTR_LESS_THAN;
  });
  // The result has that form too: "A=1" and "B=2" become A=1, zero, B=2, zero, zero.
  std::string block;
  for (const std::string& entry : entries) block.append(entry).push_back('\0');
  block.push_back('\0');
  return block;
}

// The three standard handles of a new program as inheritable copies, closed
// with the object: the options' descriptors, else the caller's own.
class StandardHandles {
 public:
  // Copies are made instead of marking the sources inheritable, so the caller's handles keep their
  // settings. The first failure stops the loop and stays in Error, which Launch reads before it
  // uses any handle; copies made by then are still closed by the destructor.
  explicit StandardHandles(const Options& options) {
    const int fds[3] = {options.input, options.output, options.errors};
    const DWORD own[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
      const HANDLE source = fds[i] >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fds[i])) : GetStdHandle(own[i]);
      if (fds[i] >= 0 && source == INVALID_HANDLE_VALUE) {
        FError = ERROR_INVALID_HANDLE;
        return;
      }
      if (source == nullptr || source == INVALID_HANDLE_VALUE) continue;  // we have none: neither has it
      if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &FHandles[i], 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        FError = GetLastError();
        return;
      }
      FInherited.push_back(FHandles[i]);
    }
  }
  ~StandardHandles() {
    for (HANDLE handle : FInherited) CloseHandle(handle);
  }
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

  DWORD Error() const { return FError; }
  HANDLE operator[](int i) const { return FHandles[i]; }
  std::vector<HANDLE>& Inherited() { return FInherited; }

 private:
  HANDLE FHandles[3] = {nullptr, nullptr, nullptr};
  std::vector<HANDLE> FInherited;
  DWORD FError = ERROR_SUCCESS;
};

// The list of the only handles a new program inherits, so that no other
// inheritable handle of ours (another thread's start) reaches it.
class InheritedOnly {
 public:
  // The first call only asks for the size that one attribute needs. The list keeps a pointer to
  // the handles, not a copy, so the vector must stay unchanged and outlive this object; Launch
  // declares its StandardHandles first, so they are destroyed last. Without handles there is
  // nothing to list and List gives null.
  explicit InheritedOnly(std::vector<HANDLE>& handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    FBuffer.resize(size);
    FList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FBuffer.data());
    if (handles.empty() || !InitializeProcThreadAttributeList(FList, 1, 0, &size)) {
      FList = nullptr;
      return;
    }
    if (!UpdateProcThreadAttribute(FList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(FList);
      FList = nullptr;
    }
  }
  ~InheritedOnly() {
    if (FList) DeleteProcThreadAttributeList(FList);
  }
  InheritedOnly(const InheritedOnly&) = delete;
  InheritedOnly& operator=(const InheritedOnly&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST List() const { return FList; }

 private:
  std::vector<char> FBuffer;
  LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

// A folder that cannot be entered fails as on POSIX: missing, or not a folder.
DWORD WorkingFolderError(const std::string& folder) {
  if (folder.empty()) return ERROR_SUCCESS;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_SUCCESS : ERROR_DIRECTORY;
}

// Starts argv[0] (a path, never searched for) with the options.
bool Launch(const std::vector<std::string>& argv, const Options& options, PROCESS_INFORMATION& started) {
  if (argv.empty() || argv.front().empty()) return Failed(ERROR_INVALID_PARAMETER, false);
  if (const DWORD error = WorkingFolderError(options.workingFolder); error != ERROR_SUCCESS)
    return Failed(error, false);
  StandardHandles standard(options);
  if (standard.Error() != ERROR_SUCCESS) return Failed(standard.Error(), false);
  const InheritedOnly inherited(standard.Inherited());
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = standard[0];
  startup.StartupInfo.hStdOutput = standard[1];
  startup.StartupInfo.hStdError = standard[2];
  startup.lpAttributeList = inherited.List();
  std::string line = CommandLine(argv);
  std::string environment = options.environment.empty() ? "" : EnvironmentBlock(options.environment);
  DWORD flags = inherited.List() ? EXTENDED_STARTUPINFO_PRESENT : 0;
  if (options.ownSession) flags |= CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
  // The path is given apart from the command line, so just that file is run and no folder is
  // searched. Inheritance is switched on only when there is a handle to pass on. The environment
  // block consists of char strings, so the flags must not name it as Unicode; a null block means
  // the caller's environment.
  if (!CreateProcessA(argv.front().c_str(), line.data(), nullptr, nullptr, !standard.Inherited().empty(), flags,
                      environment.empty() ? nullptr : environment.data(),
                      options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(), &startup.StartupInfo,
                      &started))
    return Failed(GetLastError(), false);
  CloseHandle(started.hThread);
  return true;
}

// The entries of a list separated by ';', each without the quotes that may
// surround it, empty ones left out.
std::vector<std::string> ListEntries(const std::string& list) {
  std::vector<std::string> entries;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    std::string entry = list.substr(start, end - start);
    entry.erase(std::remove(entry.begin(), entry.end(), '"'), entry.end());
    if (!entry.empty()) entries.push_back(entry);
    start = end + 1;
  }
  return entries;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  std::string value(256, '\0');
  // When the buffer is too small the call gives the size needed with the closing zero, otherwise
  // the length without it: a value of 300 characters gives 301 first, then 300 in the grown
  // buffer, which fits. The last error is cleared beforehand to tell a variable that is set but
  // empty, which may also give 0, from one that is not set.
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (length < value.size()) return value.substr(0, length);
    value.resize(length);
  }
}

std::string SystemFolders() {
  char system[MAX_PATH], windows[MAX_PATH];
  const UINT systemLength = GetSystemDirectoryA(system, MAX_PATH);
  const UINT windowsLength = GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(system, systemLength < MAX_PATH ? systemLength : 0) + ";" +
         std::string(windows, windowsLength < MAX_PATH ? windowsLength : 0);
}

bool HasExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  return dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.ends_with('\\') || folder.ends_with('/') ? folder + name : folder + "\\" + name;
}

}  // namespace

Child::Child(Child&& other) noexcept
    : FId(std::exchange(other.FId, -1)), FProcess(std::exchange(other.FProcess, nullptr)), FEnding(other.FEnding) {}

// The program held so far goes to gone, which at the end of the block ends it if it still runs and
// closes its handle. The source is left without a handle, so none is closed twice.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Child gone(std::move(*this));
    FId = std::exchange(other.FId, -1);
    FProcess = std::exchange(other.FProcess, nullptr);
    FEnding = other.FEnding;
  }
  return *this;
}

Child::~Child() {
  if (FProcess && !FEnding) WaitOrKill(std::chrono::steady_clock::now());
  if (FProcess) CloseHandle(FProcess);
}

// An exit code beyond the range of int turns negative: 0xC0000005 becomes -1073741819. The signal
// stays 0, and ShellCode gives the code as it is.
void Child::Reaped(int status) { FEnding = Ending{status, 0}; }

bool Child::Running() {
  if (FEnding || !FProcess) return false;
  if (WaitForSingleObject(FProcess, 0) == WAIT_TIMEOUT) return true;
  Wait();
  return false;
}

Ending Child::Wait() {
  DWORD code = 0;
  if (!FEnding && FProcess && WaitForSingleObject(FProcess, INFINITE) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(FProcess, &code))
    Reaped(static_cast<int>(code));
  return FEnding.value_or(Ending{});
}

Ending Child::WaitReading(int fd, const std::function<void(std::string_view)>& each) {
  // An anonymous pipe cannot be waited on: between reads of what it holds,
  // the wait is on the process, a tick at a time.
  constexpr DWORD Tick = 20;  // ms
  const HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  char buffer[4096];
  const auto readHeld = [&]() -> bool {  // false once every writer has gone
    // PeekNamedPipe tells how much the pipe holds without blocking, and no more than that is asked
    // for, so ReadFile need not wait for a writer. With 5000 bytes held the first read asks for
    // 4096, and if it gets them the next asks for 904.
    DWORD held = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &held, nullptr)) return false;
    while (held > 0) {
      DWORD got = 0;
      if (!ReadFile(pipe, buffer, std::min<DWORD>(held, sizeof buffer), &got, nullptr) || got == 0) return false;
      each({buffer, got});
      held -= got;
    }
    return true;
  };
  while (FProcess && !FEnding && readHeld()) {
    if (WaitForSingleObject(FProcess, Tick) != WAIT_TIMEOUT) {
      // The program may have written between the last read and its end, and this takes what is
      // left. If instead the writers go while it still runs, the loop ends early and Wait below
      // goes on waiting for it.
      readHeld();
      break;
    }
  }
  return Wait();
}

Ending Child::WaitOrKill(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  while (Running()) {
    // Rounding up keeps a rest of 0.3 ms from becoming 0, which would kill the program too early;
    // 1 ms is waited instead. A single wait lasts at most 1000 ms, so the time left for a far
    // deadline still fits in a DWORD, and the wait ends sooner when the program does.
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds::zero()) {
      TerminateProcess(FProcess, TerminatedCode);
      return Wait();
    }
    WaitForSingleObject(FProcess, static_cast<DWORD>(std::min<milliseconds::rep>(left.count(), 1000)));
  }
  return FEnding.value_or(Ending{});
}

void Child::Terminate() const {
  if (FProcess && !FEnding) TerminateProcess(FProcess, TerminatedCode);
}

std::optional<Child> Start(const std::vector<std::string>& argv, const Options& options) {
  PROCESS_INFORMATION started{};
  if (!Launch(argv, options, started)) return std::nullopt;
  return Child(static_cast<pid_t>(started.dwProcessId), started.hProcess);
}

bool StartDetached(const std::vector<std::string>& argv, const Options& options) {
  PROCESS_INFORMATION started{};
  if (!Launch(argv, options, started)) return false;
  if (started.hProcess) CloseHandle(started.hProcess);
  return true;
}

bool IsProgramFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const std::string_view extension = std::string_view(path).substr(path.size() < 4 ? 0 : path.size() - 4);
  return EqualNoCase(extension, ".exe") || EqualNoCase(extension, ".com");
}

bool IsSameFile(const std::string& a, const std::string& b) {
  const auto identity = [](const std::string& path) -> std::optional<std::pair<DWORD, ULONGLONG>> {
    // Asking for no access is enough to learn a file's identity, even where its contents may not
    // be read. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened as well.
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known) return std::nullopt;
    return std::pair(info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
  };
  const auto first = identity(a);
  return first && first == identity(b);
}

std::optional<std::string> FindOnPath(const FolderSearch& search) {
  for (const std::string& folder : ListEntries(EnvironmentValue("PATH").value_or(SystemFolders())))
    if (auto found = search(folder)) return found;
  return std::nullopt;
}

std::optional<std::string> FindOnPath(const std::string& name) {
  // All extensions are tried in one folder before the next folder, so with ".COM;.EXE" a tool.exe
  // in the first folder wins over a tool.com in the second. A name with an extension is tried only
  // as it stands. Entries such as ".BAT" find nothing here, because IsProgramFile refuses them.
  const std::vector<std::string> extensions = HasExtension(name)
                                                  ? std::vector<std::string>{""}
                                                  : ListEntries(EnvironmentValue("PATHEXT").value_or(DefaultPathExt));
  return FindOnPath([&](const std::string& folder) -> std::optional<std::string> {
    for (const std::string& extension : extensions)
      if (const std::string file = InFolder(folder, name + extension); IsProgramFile(file)) return file;
    return std::nullopt;
  });
}

std::optional<std::string> ProgramFile() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    // A path that does not fit is cut and the length given is then the buffer's size, so only a
    // smaller length means the whole path. The buffer doubles, from 260 to 520 and on, until it
    // fits.
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return Failed(GetLastError(), std::nullopt);
    if (length < path.size()) return path.substr(0, length);
    path.resize(2 * path.size());
  }
}

std::optional<std::string> ProgramFolder() {
  const std::optional<std::string> file = ProgramFile();
  if (!file) return std::nullopt;
  const std::size_t slash = file->find_last_of("\\/");
  if (slash == std::string::npos) return std::string(".");
  // C:\a.exe has its last backslash at 2 and gives C:\, while C:\x\a.exe has it at 4 and gives
  // C:\x. A bare C: would mean the current folder of that drive, not its root.
  return file->substr(0, slash == 2 && (*file)[1] == ':' ? 3 : slash);  // "C:\" keeps its backslash
}

}  // namespace process
