// The flash line's pieces: the unit's variables, the path helpers, the
// parameter line for cmd and, on Windows, the PATH of cmd's window (see
// flash_launcher.h); apart from the window, so that tests can run the line
// through cmd itself.
#include <cstring>
#include <vector>

#include "cmdquote.h"
#include "flash_launcher.h"
#include "win32.h"

AnsiString ProjectDir;
AnsiString ProjectDrive;
AnsiString HexDirRel;
AnsiString AvrdudeCmd;
AnsiString ExeDir;

namespace {

bool SameText(const AnsiString& a, const AnsiString& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

#ifdef _WIN32
// The real cmd.exe expands %NAME% in its line even inside double quotes, so
// a path holding '%' goes by its short name; one without a short name free
// of '%' (short names off, or a '%' among a name's first characters) is
// refused rather than given to a line of another meaning. Our cmd on Linux
// expands nothing.
AnsiString ShortPathForCmd(const AnsiString& path) {
  std::vector<char> shortPath(path.size() + MAX_PATH);
  const DWORD length = GetShortPathNameA(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length == 0 || length >= shortPath.size() || std::memchr(shortPath.data(), '%', length))
    throw Exception("Hex-Datei \"" + path +
                    "\": cmd.exe liest %...% als Variable, und sie hat keinen Kurznamen ohne '%'. "
                    "Bitte Datei oder Ordner umbenennen.");
  return AnsiString(shortPath.data(), length);
}
#endif

// The file of the memory operation: relative to the project drive's root,
// where "..\\" stays; a file on another drive by its full path.
AnsiString HexFilePath(const AnsiString& hexFileName) {
  const AnsiString path = HexDirRel + hexFileName;
  const bool onProjectDrive = DrivePart(HexDirRel).empty();
#ifdef _WIN32
  if (path.find('%') != AnsiString::npos) return ShortPathForCmd(onProjectDrive ? ProjectDrive + "\\" + path : path);
#endif
  return onProjectDrive ? "..\\" + path : path;
}

}  // namespace

AnsiString EnvironmentVariable(const AnsiString& Name) {
  std::vector<char> value(256);
  for (;;) {
    const DWORD length = GetEnvironmentVariableA(Name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length < value.size()) return AnsiString(value.data(), length);
    value.resize(length);
  }
}

#ifdef _WIN32
ProgramFolderFirstOnPath::ProgramFolderFirstOnPath() : FOld(EnvironmentVariable("PATH")) {
  SetEnvironmentVariableA("PATH", (FOld.empty() ? ExeDir : ExeDir + ";" + FOld).c_str());
}

ProgramFolderFirstOnPath::~ProgramFolderFirstOnPath() {
  SetEnvironmentVariableA("PATH", FOld.empty() ? nullptr : FOld.c_str());
}
#endif

AnsiString FolderPart(const AnsiString& Path) { return Path.substr(0, Path.find_last_of("\\:") + 1); }

AnsiString NamePart(const AnsiString& Path) { return Path.substr(Path.find_last_of("\\:") + 1); }

AnsiString DrivePart(const AnsiString& Path) {
  if (Path.size() >= 2 && Path[1] == ':') return Path.substr(0, 2);
  if (!Path.starts_with("\\\\")) return "";
  const std::size_t share = Path.find('\\', 2);
  return share == AnsiString::npos ? Path : Path.substr(0, Path.find('\\', share + 1));
}

AnsiString RelativeForm(const AnsiString& Folder, const AnsiString& Drive) {
  const AnsiString drive = DrivePart(Folder);
  if (!SameText(drive, Drive)) return Folder;
  const AnsiString rest = Folder.substr(drive.size());
  return rest.starts_with('\\') ? rest.substr(1) : rest;
}

AnsiString FlashParameterLine(const AnsiString& PortText, const AnsiString& HexFileName) {
  // An empty piece (no project drive, no port, avrdude not found) stays
  // absent, as in the plain line, instead of becoming an empty argument.
  const auto arg = [](const AnsiString& piece) { return piece.empty() ? piece : QuoteCmdArgument(piece); };
  return "/k " + arg(ProjectDrive) + " & cd \\" + " & mode " + arg(PortText) + " dtr=on > NUL" + " & " +
         arg(AvrdudeCmd) + " -c stk500v2 -p m2560 " + arg("-P" + PortText) + " -B 115200" + " -U " +
         arg("flash:w:" + HexFilePath(HexFileName)) + " & pause" + " & exit";
}
