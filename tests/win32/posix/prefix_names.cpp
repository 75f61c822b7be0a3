// Host file names that Windows could not hold: how the program sees them and
// that the name it sees leads back to exactly that file, and to no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "paths.h"
#include "prefix_fixture.h"
#include "text.h"
#include "win32.h"

namespace {

// Checks that a host file whose name Windows could not hold is shown under a usable short name,
// and that this name leads back to the same file. The parameterised test takes each entry of
// HostileNames through listing, lookup, reading and the conversion back to a Windows path. The
// ShortNames tests cover folders with such names, two names that collide, and a real name that
// merely looks shortened. Listed supplies the names as a program would see them.
const std::string Default = "drive_c/proj/default";

// The label also becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation.
struct NameCase {
  const char* label;
  std::string host;   // UTF-8, as the file system holds it
  std::string shown;  // regular expression for the code-page name the program sees
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// Binary mode and stream buffer iterators keep every byte, including white space that formatted
// reading would skip.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The names FindFirstFileA lists in a folder, without "." and "..".
std::vector<std::string> Listed(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data{};
  const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  // A failed search gives an empty list, so callers see "nothing found" and "no such folder"
  // alike.
  if (search == INVALID_HANDLE_VALUE) return names;
  do
    if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") names.push_back(data.cFileName);
  while (FindNextFileA(search, &data));
  FindClose(search);
  return names;
}

// The name is refused for any of the nine reserved characters, and for a dot or space at its end.
bool HoldsOnlyWindowsCharacters(const std::string& ansi) {
  return ansi.find_first_of("\\/:*?\"<>|") == std::string::npos && !ansi.ends_with('.') && !ansi.ends_with(' ');
}

class HostileName : public PrefixTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostileName, IsListedUnderAWindowsNameThatLeadsBackToExactlyThatFile) {
  const NameCase& c = GetParam();
  // The file's content is its own host name, so reading it back proves which file a path reached.
  // The decoy written next shows up if a lookup lands on the wrong file.
  const std::string file = MakeFile(Default + "/" + c.host, 0644, c.host);
  MakeFile(Default + "/main.hex", 0644, "decoy");
  EnterFolder("drive_c/Work");

  std::vector<std::string> listed = Listed("C:\\proj\\default\\*");
  std::erase(listed, "main.hex");
  // Fatal on failure, because front() below needs an element.
  ASSERT_EQ(listed.size(), 1u);
  const std::string shown = listed.front();
  EXPECT_TRUE(std::regex_match(shown, std::regex(c.shown))) << shown;
  EXPECT_TRUE(HoldsOnlyWindowsCharacters(shown)) << shown;
  EXPECT_EQ(Listed("C:\\proj\\default\\" + shown), listed) << "found by the name it is shown under";

  const std::string winPath = "C:\\proj\\default\\" + shown;
  const std::string utf8Path = win32text::Utf8FromAnsi(winPath);
  EXPECT_EQ(win32paths::HostPathOf(utf8Path), Host(Default + "/" + c.host));
  // The lookup must also succeed with the case folded, although short names are shown in capitals.
  EXPECT_EQ(win32paths::HostPathOf(win32text::FoldCase(utf8Path)), Host(Default + "/" + c.host));
  EXPECT_EQ(ReadAll(*win32paths::HostPathOf(utf8Path)), c.host);
  EXPECT_EQ(GetFileAttributesA(winPath.c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(win32paths::WindowsPathOf(file), utf8Path);
  // The last entry, ValidForContrast, is shown under its own name, so its raw name does lead to
  // the file and this check is skipped.
  if (win32text::Utf8FromAnsi(shown) != c.host) {
    EXPECT_NE(win32paths::HostPathOf("C:\\proj\\default\\" + c.host), file) << "the raw host name leads nowhere";
  }
}

const NameCase HostileNames[] = {
    {"Backslashes", "x\\Z:\\tmp\\evil.hex", R"(XZTM~[0-9A-V]{3}\.HEX)"},
    {"Colon", "a:b.hex", R"(AB~[0-9A-V]{3}\.HEX)"},
    {"Wildcards", "*?.hex", R"(~[0-9A-V]{3}\.HEX)"},
    {"QuoteAndAngles", "\"<q>\".hex", R"(Q~[0-9A-V]{3}\.HEX)"},
    {"Pipe", "a|b", R"(AB~[0-9A-V]{3})"},
    {"ControlCharacter", "tab\there.hex", R"(TABH~[0-9A-V]{3}\.HEX)"},
    {"ThreeDotsLikeDotDot", "...", R"(~[0-9A-V]{3})"},
    {"DotDotAndBackslash", "..\\up.hex", R"(UP~[0-9A-V]{3}\.HEX)"},
    {"TrailingDot", "main.hex.", R"(MAIN~[0-9A-V]{3})"},
    {"TrailingSpace", "main.hex ", R"(MAIN~[0-9A-V]{3}\.HEX)"},
    {"OutsideTheCodePage", "\xce\xa9mega.hex", R"(MEGA~[0-9A-V]{3}\.HEX)"},
    {"NotUtf8", "\xff\xfe.hex", R"(~[0-9A-V]{3}\.HEX)"},
    {"ValidForContrast",
     "Gr\xc3\xbc\xc3\x9f"
     "e v2.hex",
     "Gr\xfc\xdf"
     "e v2\\.hex"},
};

INSTANTIATE_TEST_SUITE_P(Names, HostileName, ::testing::ValuesIn(HostileNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

class ShortNames : public PrefixTest {};

TEST_F(ShortNames, AFolderThatWindowsCannotNameIsCrossedByItsShortName) {
  const std::string file = MakeFile("drive_c/a:b/c\\d/main.hex", 0644, "inner");
  const std::string winPath = win32paths::WindowsPathOf(file);
  // Each folder is shortened by itself, while main.hex, a valid name, keeps its lower case.
  EXPECT_TRUE(std::regex_match(winPath, std::regex(R"(C:\\AB~[0-9A-V]{3}\\CD~[0-9A-V]{3}\\main\.hex)"))) << winPath;
  EXPECT_EQ(win32paths::HostPathOf(winPath), file);
  EXPECT_EQ(win32paths::ExistingFileOf(winPath), file);
}

// Two hostile names that share a short name: that name leads to neither.
TEST_F(ShortNames, AShortNameThatTwoEntriesShareLeadsNowhere) {
  std::map<std::string, std::string> byShortName;
  std::pair<std::string, std::string> twins;
  // Three characters out of 32 give 32768 suffixes, so among up to 100000 similar names a repeat
  // is expected long before the loop runs out.
  for (int n = 0; twins.first.empty() && n < 100000; ++n) {
    const std::string host = "a:" + std::to_string(n) + ".hex";
    // emplace leaves an existing entry alone, so on a repeat it->second is the earlier host name
    // and host the later one.
    const auto [it, added] = byShortName.emplace(win32paths::WindowsName(host), host);
    if (!added) twins = {it->second, host};
  }
  ASSERT_FALSE(twins.first.empty()) << "no two names share a short name";
  MakeFile(Default + "/" + twins.first);
  MakeFile(Default + "/" + twins.second);
  const std::string shown = win32paths::WindowsName(twins.first);
  // Both files stay visible in the listing, though the name they share can open neither.
  EXPECT_EQ(Listed("C:\\proj\\default\\*"), (std::vector<std::string>{shown, shown}));
  EXPECT_EQ(win32paths::HostPathOf("C:\\proj\\default\\" + shown), std::nullopt);
}

TEST_F(ShortNames, AnExistingWindowsNameIsTakenAsItIs) {
  // The name has the look of a short name but is valid in itself, so it is listed unchanged and
  // found by a case-insensitive match.
  MakeFile(Default + "/A~1.HEX", 0644, "real");
  EXPECT_EQ(Listed("C:\\proj\\default\\*"), (std::vector<std::string>{"A~1.HEX"}));
  EXPECT_EQ(win32paths::HostPathOf("C:\\proj\\default\\a~1.hex"), Host(Default + "/A~1.HEX"));
}

}  // namespace
