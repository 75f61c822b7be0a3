// File attributes with the .exe rule, and wildcard searches.
#include <dirent.h>
#include <gtest/gtest.h>

#include <vector>

#include "paths.h"
#include "prefix_fixture.h"
#include "win32.h"

namespace {

// Checks what a program learns about host files through GetFileAttributesA, the FindFirstFileA
// family and win32paths::ExistingFileOf. Each test builds its files under drive_c with the
// fixture's helpers, then asks for them by Windows path and compares names, attributes and error
// codes. Search runs a whole find loop and hands back its entries, while ReaddirOrder gives the
// host's own listing to hold against them. Paths without a drive letter depend on the working
// folder, so the tests that use them enter drive C: first.
class Files : public PrefixTest {};

TEST_F(Files, AttributesAndTheExistenceTestWithTheExeRule) {
  // The .exe rule looks at the execute bit: avrdude (0755) also answers to avrdude.exe, while
  // notexec (0644) stays missing under notexec.exe.
  MakeFile("drive_c/tools/avrdude", 0755);
  MakeFile("drive_c/tools/notexec", 0644);
  MakeFile("drive_c/tools/x", 0755);
  MakeFolder("drive_c/tools/x.exe");  // a folder named x.exe, beside a program x
  MakeFile("drive_c/tools/readme.txt", 0444);
  MakeFile("drive_c/tools/.hidden");
  EnterFolder("drive_c");
  constexpr DWORD Missing = INVALID_FILE_ATTRIBUTES;
  // The error tells how much of the path exists: C:\tools\missing.txt has its folder and gives
  // ERROR_FILE_NOT_FOUND, C:\nofolder\missing.txt has none and gives ERROR_PATH_NOT_FOUND, as does
  // the unlinked drive Q:.
  const struct {
    const char* path;
    DWORD attributes;
    DWORD error;  // when missing
  } cases[] = {
      {"C:\\tools\\avrdude", FILE_ATTRIBUTE_ARCHIVE, 0},
      {"C:\\tools\\avrdude.exe", FILE_ATTRIBUTE_ARCHIVE, 0},  // the host executable "avrdude"
      {"c:\\TOOLS\\AVRDUDE.EXE", FILE_ATTRIBUTE_ARCHIVE, 0},
      {"tools/avrdude.exe", FILE_ATTRIBUTE_ARCHIVE, 0},
      {"C:\\tools\\notexec.exe", Missing, ERROR_FILE_NOT_FOUND},
      {"C:\\tools\\x.exe", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\tools", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\tools\\readme.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0},
      {"C:\\tools\\.hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0},
      {"C:\\tools\\missing.txt", Missing, ERROR_FILE_NOT_FOUND},
      {"C:\\nofolder\\missing.txt", Missing, ERROR_PATH_NOT_FOUND},
      {"Q:\\tools", Missing, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so an error left by the case before cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
    if (c.attributes == Missing) {
      EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
  }
  EXPECT_EQ(win32paths::ExistingFileOf("C:\\tools\\AvrDude.exe"), Host("drive_c/tools/avrdude"));
  EXPECT_EQ(win32paths::ExistingFileOf("C:\\tools\\x.exe"), std::nullopt);  // a folder is no file
  EXPECT_EQ(win32paths::ExistingFileOf("C:\\tools\\notexec.exe"), std::nullopt);
}

// Equality covers both fields, so comparing two vectors of entries checks names, attributes and
// order at once.
struct Entry {
  std::string name;
  DWORD attributes;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name << "/" << e.attributes; }

// An empty result means the search did not start; error is written in that case alone and
// otherwise keeps the caller's value.
std::vector<Entry> Search(const char* pattern, DWORD* error = nullptr) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA data{};
  const HANDLE search = FindFirstFileA(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return entries;
  }
  // FindFirstFileA has already filled data with the first match, so the entry is stored before the
  // next one is asked for.
  do entries.push_back({data.cFileName, data.dwFileAttributes});
  while (FindNextFileA(search, &data));
  // Read before FindClose, which could replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  return entries;
}

// The names of a host folder in the order the file system lists them.
std::vector<std::string> ReaddirOrder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (const dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

TEST_F(Files, FindListsMatchesInFileSystemOrderWithAttributes) {
  for (const char* name : {"b.hex", "a.HEX", "notes.txt", "noext", "zz.hex.bak"})
    MakeFile(std::string("drive_c/proj/default/") + name);
  MakeFolder("drive_c/proj/default/c.hex");
  EnterFolder("drive_c/Work");
  // Builds the expected entries from readdir, since a fixed list would tie the test to one file
  // system's order. Only c.hex and the two dot entries are folders here.
  const auto expected = [&](auto keep) {
    std::vector<Entry> entries;
    for (const std::string& name : ReaddirOrder(Host("drive_c/proj/default")))
      if (keep(name))
        entries.push_back(
            {name, name == "c.hex" || name == "." || name == ".." ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE});
    return entries;
  };
  // zz.hex.bak is left out because *.hex has to match the whole name, not a part of it.
  const auto isHex = [](const std::string& n) { return n == "b.hex" || n == "a.HEX" || n == "c.hex"; };
  EXPECT_EQ(Search("C:\\proj\\default\\*.hex"), expected(isHex));
  // Rooted but without a drive: it resolves on C: because the working folder is drive_c/Work.
  EXPECT_EQ(Search("\\PROJ\\Default\\*.HEX"), expected(isHex));
  EXPECT_EQ(Search("c:/proj/default/*"), expected([](const std::string&) { return true; }));
  // *.* also lists noext, which has no dot at all.
  EXPECT_EQ(Search("C:\\proj\\default\\*.*"), expected([](const std::string&) { return true; }));
  EXPECT_EQ(Search("C:\\proj\\default\\?.hex"), expected(isHex));
  EXPECT_EQ(Search("C:\\proj\\default\\NOTES.TXT"), (std::vector<Entry>{{"notes.txt", FILE_ATTRIBUTE_ARCHIVE}}));
}

TEST_F(Files, FindOmitsDotEntriesAtADriveRootAndReportsSizes) {
  MakeFile("drive_c/main.hex", 0644, "0123456789");
  const std::vector<Entry> root = Search("C:\\*");
  // Counts every name that starts with a dot, which covers both "." and "..".
  EXPECT_EQ(std::count_if(root.begin(), root.end(), [](const Entry& e) { return e.name[0] == '.'; }), 0);
  WIN32_FIND_DATAA data{};
  const HANDLE search = FindFirstFileA("C:\\MAIN.hex", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "main.hex");
  EXPECT_EQ(data.nFileSizeLow, 10u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_TRUE(FindClose(search));
  // The handle is already closed, so the second FindClose must fail and set the error itself.
  SetLastError(0);
  EXPECT_FALSE(FindClose(search));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, FindReportsMissingFilesAndFolders) {
  MakeFile("drive_c/proj/default/main.txt");
  const struct {
    const char* pattern;
    DWORD error;
  } cases[] = {
      {"C:\\proj\\default\\*.hex", ERROR_FILE_NOT_FOUND},
      {"C:\\proj\\default\\", ERROR_FILE_NOT_FOUND},
      {"C:\\proj\\nothere\\*.hex", ERROR_PATH_NOT_FOUND},
      {"C:\\proj\\default\\main.txt\\*", ERROR_PATH_NOT_FOUND},
      {"Q:\\*.hex", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Zero is none of the expected codes, so a search that wrongly succeeds fails the comparison
    // below too.
    DWORD error = 0;
    EXPECT_TRUE(Search(c.pattern, &error).empty()) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
}

}  // namespace
