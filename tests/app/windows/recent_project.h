// For the Windows flash tests: AVR Studio 4's most recent project in the
// registry, and the end of the cmd.exe windows that "flash" leaves open.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>:
#include <tlhelp32.h>

#include <filesystem>
#include <fstream>
#include <string>

// A project folder "...\blink\" with default\blink.hex on the temporary
// folder's drive, named as AVR Studio 4's most recent project in the
// registry while the object lives.
class RecentProject {
 public:
  RecentProject() {
    char temp[MAX_PATH];
    const std::string base(temp, GetTempPathA(MAX_PATH, temp));
    for (unsigned n = GetTickCount(); FRoot.empty(); ++n) {
      const std::string candidate = base + "quorvel-project." + std::to_string(n);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) FRoot = candidate;
    }
    std::filesystem::create_directories(Folder() + "default");
    std::ofstream(Folder() + "default\\blink.hex") << ":00000001FF\n";
    const std::string file = Folder() + "blink.aps";
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "File1", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                             static_cast<DWORD>(file.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  ~RecentProject() {
    RegDeleteKeyA(HKEY_CURRENT_USER, Key);
    std::error_code ignored;
    std::filesystem::remove_all(FRoot, ignored);
  }
  RecentProject(const RecentProject&) = delete;
  RecentProject& operator=(const RecentProject&) = delete;

  std::string Folder() const { return FRoot + "\\blink\\"; }
  std::string Root() const { return FRoot; }

 private:
  static constexpr const char* Key = "Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects";
  std::string FRoot;
};

// Ends the cmd.exe processes this program started ("flash" leaves its
// window waiting at pause for a key).
inline void EndStartedCmd() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != GetCurrentProcessId() || _stricmp(entry.szExeFile, "cmd.exe") != 0) continue;
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
  }
  CloseHandle(snapshot);
}
