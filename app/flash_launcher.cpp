#include "flash_launcher.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "win32.h"

namespace {

const char* const RecentProjectsKey = "Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects";
const char* const FixedAvrdude = "F:\\Atmel\\avrdude3arduino\\avrdude";

class RegKey {
 public:
  RegKey(HKEY parent, const AnsiString& path) {
    FOpen = RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &FKey) == ERROR_SUCCESS;
  }
  ~RegKey() {
    if (FOpen) RegCloseKey(FKey);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // The value's type and size in bytes; nothing when the key is not open or
  // the value is missing.
  std::optional<std::pair<DWORD, DWORD>> TypeAndSize(const AnsiString& name) const {
    DWORD type = REG_NONE, size = 0;
    if (!FOpen || RegQueryValueExA(FKey, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    return std::pair(type, size);
  }
  std::vector<char> Data(const AnsiString& name, DWORD size) const {
    std::vector<char> data(size + 1, '\0');
    RegQueryValueExA(FKey, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(data.data()), &size);
    return data;
  }

 private:
  HKEY FKey = nullptr;
  bool FOpen = false;
};

AnsiString ModuleFileName() {
  std::vector<char> path(32768);
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return AnsiString(path.data(), length);
}

bool FileExists(const AnsiString& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

AnsiString FindAvrdude() {
  if (FileExists(ExeDir + "avrdude.exe")) return "avrdude";
  if (FileExists(AnsiString(FixedAvrdude) + ".exe")) return FixedAvrdude;
  return "";
}

// The name of the first entry that matches, as the file system lists it.
std::optional<AnsiString> FirstMatch(const AnsiString& pattern) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  return AnsiString(found.cFileName);
}

std::int32_t ShellResult(HINSTANCE result) {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(result));
}

AnsiString FailureText(std::int32_t result, const AnsiString& why) {
  return "err " + std::to_string(result) + ": " + why;
}

// Why "flash" started nothing, in the form of the message of "tools...".
AnsiString FlashFailureText(std::int32_t result) {
  switch (result) {
    case SE_ERR_NOASSOC: return FailureText(result, "kein Terminalprogramm für cmd, bitte xterm installieren");
    case SE_ERR_ASSOCINCOMPLETE:
      return FailureText(result, "kein Terminalprogramm für Wayland (xterm braucht X), bitte foot installieren");
    default: return FailureText(result, "cmd konnte nicht gestartet werden");
  }
}

// Why "tools..." opened nothing: no program opens folders, else the folder
// is missing.
AnsiString ToolsFailureText(std::int32_t result) {
  return FailureText(result, result == SE_ERR_NOASSOC ? "kein Dateimanager für Ordner, bitte einen installieren"
                                                      : "bitte Ordner tools erstellen");
}

}  // namespace

AnsiString ReadRegString(const AnsiString& KeyPath, const AnsiString& ValueName) {
  const RegKey key(HKEY_CURRENT_USER, KeyPath);
  const auto typeAndSize = key.TypeAndSize(ValueName);
  if (!typeAndSize || typeAndSize->second == 0) return "";
  const auto [type, size] = *typeAndSize;
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw Exception("Ungültiger Datentyp für '" + ValueName + "'");
  return AnsiString(key.Data(ValueName, size).data());
}

void TForm1::FormCreate(TObject*) {
  MemoRec->Lines()->Add(EnvironmentVariable("AVR32_HOME"));
  ProjectDir = FolderPart(ReadRegString(RecentProjectsKey, "File1"));
  Edit1->SetText(ProjectDir);
  Edit2->SetText("m2560");
  Serial1->SetCOMPort(2);
  ExeDir = FolderPart(ModuleFileName());
  AvrdudeCmd = FindAvrdude();
  if (AvrdudeCmd.empty()) MemoRec->Lines()->Add("avrdude not found");
  ProjectDrive = DrivePart(ProjectDir);
  HexDirRel = RelativeForm(ProjectDir + "default\\", ProjectDrive);
  if (const auto hexFile = FirstMatch(ProjectDrive + "\\" + HexDirRel + "*.hex")) Edit3->SetText(*hexFile);
}

void TForm1::Button_hexClick(TObject*) {
  OpenDialog1->Title = "Hex File auswählen";
  OpenDialog1->InitialDir = ProjectDir + "default\\";
  OpenDialog1->FileName = "*.hex";
  if (!OpenDialog1->Execute()) return;
  const AnsiString chosen = OpenDialog1->FileName;
  Edit1->SetText(FolderPart(chosen));
  HexDirRel = RelativeForm(Edit1->Text(), ProjectDrive);
  Edit3->SetText(NamePart(chosen));
}

void TForm1::Button1Click(TObject*) {
  const AnsiString tools = FolderPart(ModuleFileName()) + "tools";
  const std::int32_t result =
      ShellResult(ShellExecuteA(nullptr, "open", tools.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result < 32) ShowMessage(ToolsFailureText(result));
}

void TForm1::Btn_flashClick(TObject*) {
  const AnsiString line = FlashParameterLine(COMComboBox1->Text(), Edit3->Text());
#ifdef _WIN32
  const ProgramFolderFirstOnPath path;
#endif
  const std::int32_t result = ShellResult(ShellExecuteA(nullptr, "open", "cmd", line.c_str(), nullptr, SW_SHOWNORMAL));
  if (result < 32) ShowMessage(FlashFailureText(result));
}
