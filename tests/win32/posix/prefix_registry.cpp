// The user.reg parser and the read-only registry functions over it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "temp_prefix.h"
#include "userreg.h"
#include "win32.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A string value as Wine keeps it: UTF-16LE with its NUL.
Bytes Utf16Data(std::u16string text) {
  // The terminator becomes part of the data, as the sizes in the tests count it. For the
  // multi-string a\0b\0 this adds the second NUL that ends the list.
  text += u'\0';
  Bytes data;
  for (char16_t unit : text) {
    // Low byte first: the euro sign 0x20AC is stored as ac 20.
    data.push_back(static_cast<std::uint8_t>(unit));
    data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return data;
}

// A format line, a comment, a blank line and an #arch line, all of which the parser has to pass
// before the first section.
const std::string HiveHead =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21\n\n#arch=win64\n";

TEST(UserReg, ParsesEveryValueTypeAndEscape) {
  // Octal escapes take at most three digits, so \0612 is "1" followed by "2"; hex escapes take at
  // most four, so \x00410 is "A" followed by "0". An unknown escape such as \q gives the character
  // itself. A dword is stored low byte first, 0000ABcd as cd ab 00 00, and the number in hex(b) is
  // the type, 11. A hex list goes on after a backslash and either kind of line end.
  const struct {
    std::string line;
    std::string name;
    DWORD type;
    Bytes data;
  } cases[] = {
      {R"("A"="text")", "a", REG_SZ, Utf16Data(u"text")},
      {R"("B"=str:"x")", "b", REG_SZ, Utf16Data(u"x")},
      {R"("C"=str(2):"%USERPROFILE%\\bin")", "c", REG_EXPAND_SZ, Utf16Data(u"%USERPROFILE%\\bin")},
      {R"("D"=str(7):"a\0b\0")", "d", REG_MULTI_SZ, Utf16Data(std::u16string(u"a\0b\0", 4))},
      {R"("E"=dword:0000ABcd)", "e", REG_DWORD, {0xcd, 0xab, 0, 0}},
      {R"("F"=hex:00,01,ff)", "f", REG_BINARY, {0, 1, 0xff}},
      {R"("G"=hex(2):41,00,00,00)", "g", REG_EXPAND_SZ, {0x41, 0, 0, 0}},
      {R"("H"=hex(b):01,02,03,04,05,06,07,08)", "h", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"\"I\"=hex:01,02,\\\n  03,\\\r\n  04", "i", REG_BINARY, {1, 2, 3, 4}},
      {R"(@="default")", "", REG_SZ, Utf16Data(u"default")},
      {R"("J"="\\\"\a\b\t\n\v\f\r\e")", "j", REG_SZ, Utf16Data(u"\\\"\a\b\t\n\v\f\r\x1b")},
      {R"("K"="\101\0612\377")", "k", REG_SZ, Utf16Data(u"A12\u00ff")},
      {R"("L"="\x41\x20ac\xd83d\xde00\x00410")", "l", REG_SZ, Utf16Data(u"A\u20ac\U0001F600A0")},
      {R"("M"="\q\[")", "m", REG_SZ, Utf16Data(u"q[")},
      {"\"N\"=\"Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac\"",
       "n", REG_SZ, Utf16Data(u"Grüße €")},
      {R"("Na\"Me"="v")", "na\"me", REG_SZ, Utf16Data(u"v")},
      {"\"\\x00dc\"=\"v\"", "\xc3\xbc", REG_SZ, Utf16Data(u"v")},  // names fold: Ü is found as ü
  };
  for (const auto& c : cases) {
    // The section is written as Software\\Test with its backslash escaped, but asked for as
    // software\test: ReadKey takes a path that is already folded and has single separators.
    const auto key = userreg::ReadKey(
        HiveHead + "\n[Software\\\\Test] 1797330030\n#time=1dd8c7de997343e\n" + c.line + "\n", "software\\test");
    ASSERT_TRUE(key) << c.line;
    const auto& values = key->values;
    // Fatal on failure, since at() below throws for a name that is not there.
    ASSERT_TRUE(values.contains(c.name)) << c.line;
    EXPECT_EQ(values.at(c.name).type, c.type) << c.line;
    EXPECT_EQ(values.at(c.name).data, c.data) << c.line;
  }
}

TEST(UserReg, SectionsWithEscapedNamesCommentsAndPrefixKeys) {
  const std::string text = HiveHead +
                           "\r\n[Software\\\\Br\\[a\\]cket\\\\Leaf]\r\n"
                           "; a comment\r\n\"V\"=dword:1\r\n"
                           "[Software\\\\Other] 17\n#class=\"x\"\n@=\"d\"\n";
  // The empty path is the root, and "software" exists merely because sections lie below it. A key
  // must match whole components, so "soft" and "software\br" are no keys.
  for (const char* key : {"", "software", "software\\br[a]cket", "software\\br[a]cket\\leaf", "software\\other"})
    EXPECT_TRUE(userreg::ReadKey(text, key)) << key;
  for (const char* key : {"soft", "software\\br", "software\\other\\leaf"})
    EXPECT_FALSE(userreg::ReadKey(text, key)) << key;
  EXPECT_TRUE(userreg::ReadKey(text, "software")->values.empty());
  EXPECT_EQ(userreg::ReadKey(text, "software\\br[a]cket\\leaf")->values.at("v").data, (Bytes{1, 0, 0, 0}));
  // The #class line is no value, which leaves the default value "@" as the one entry.
  EXPECT_EQ(userreg::ReadKey(text, "software\\other")->values.size(), 1u);
  // KeyPath makes the form that ReadKey expects: case folded, doubled backslashes joined, and
  // those at either end removed.
  EXPECT_EQ(userreg::KeyPath("\\SOFTWARE\\\\Atmel\\"), "software\\atmel");
  // Not Wine's format: only the root, empty.
  EXPECT_FALSE(userreg::ReadKey("REGEDIT4\n[Software]\n\"A\"=\"b\"\n", "software"));
  // The root exists even for a text in another format, but the value under [] must not be taken
  // from it.
  EXPECT_TRUE(userreg::ReadKey("REGEDIT4\n[]\n\"A\"=\"b\"\n", "")->values.empty());
}

// "a\\a\\...\\x" with the given number of components, as a section line writes it.
std::string DeepSectionPath(std::size_t components) {
  std::string path;
  // The loop adds one component fewer than asked for, and the final x completes the count: 3 gives
  // a\\a\\x.
  for (std::size_t i = 1; i < components; ++i) path += "a\\\\";
  return path + "x";
}

// A deep section path is read whole, and every prefix of it is a key.
TEST(UserReg, ADeepSectionAndItsPrefixes) {
  // The small depth checks the logic, the large one that a quarter of a million components can be
  // read without trouble from recursion or repeated copying.
  for (const std::size_t depth : {std::size_t{4}, std::size_t{1} << 18 /* a 1 MB line */}) {
    const std::string text = HiveHead + "[" + DeepSectionPath(depth) + "]\n\"V\"=dword:7\n[a\\\\b]\n\"W\"=dword:8\n";
    std::string path = "a";
    // Builds the path above the leaf with single separators: for depth 4 it is a\a\a, and the leaf
    // is a\a\a\x.
    for (std::size_t i = 2; i < depth; ++i) path += "\\a";
    const auto leaf = userreg::ReadKey(text, path + "\\x");
    ASSERT_TRUE(leaf) << depth;
    EXPECT_EQ(leaf->values.size(), 1u) << depth;
    EXPECT_EQ(leaf->values.at("v").data, (Bytes{7, 0, 0, 0}));
    const auto prefix = userreg::ReadKey(text, path);
    ASSERT_TRUE(prefix) << depth;
    EXPECT_TRUE(prefix->values.empty());
    // Neither a sibling of the leaf nor a key below it may be found. The later section a\b shares
    // the first component with the deep path and must still keep its own value.
    EXPECT_FALSE(userreg::ReadKey(text, path + "\\y")) << depth;
    EXPECT_FALSE(userreg::ReadKey(text, path + "\\x\\a")) << depth;
    EXPECT_EQ(userreg::ReadKey(text, "a\\b")->values.size(), 1u);
  }
}

const char* const RecentProjects = "Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Holds one value for each way of answering a query: plain, number, expandable, list, text
    // outside ASCII, and empty.
    Prefix.WriteFile("user.reg",
                     HiveHead +
                         "\n[Software\\\\Atmel\\\\AVRTools\\\\AvrStudio4\\\\AVRStudio\\\\RecentProjects] 1797330030\n"
                         "#time=1dd8c7de997343e\n"
                         "\"File1\"=\"C:\\\\work\\\\blink\\\\blink.aps\"\n"
                         "\"Count\"=dword:00000004\n"
                         "\"Exp\"=str(2):\"%USERPROFILE%\\\\bin\"\n"
                         "\"Multi\"=str(7):\"a\\0b\\0\"\n"
                         "\"Text\"=\"Gr\xc3\xbc\xc3\x9f"
                         "e \\x20ac \\x4e2d\"\n"
                         "\"Empty\"=hex:\n");
  }
  TempPrefix Prefix;
};

// Asks twice, as Win32 callers do: first without a buffer for the size, then with one of that
// size. The result includes the terminating NUL bytes, because the size counts them.
std::string QueryString(HKEY key, const char* name, DWORD* type = nullptr) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
  // The filler would remain in the result if the second call wrote fewer bytes than the first one
  // announced.
  std::string data(size, '?');
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data.data()), &size), ERROR_SUCCESS);
  return data;
}

TEST_F(Registry, QueryKeepsTheWin32Contract) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, RecentProjects, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "File1", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 24u);  // the text and its NUL
  char small[8];
  // The size goes in as the buffer's capacity and comes back as the bytes needed, so it has to be
  // set again before each call that passes a buffer.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "File1", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 24u);
  EXPECT_EQ(QueryString(key, "file1"), std::string("C:\\work\\blink\\blink.aps\0", 24));
  EXPECT_EQ(QueryString(key, "Exp", &type), std::string("%USERPROFILE%\\bin\0", 18));
  EXPECT_EQ(type, REG_EXPAND_SZ);  // returned unexpanded
  // Five bytes: "a", NUL, "b", NUL, and the NUL that ends the list.
  EXPECT_EQ(QueryString(key, "Multi", &type), std::string("a\0b\0\0", 5));
  EXPECT_EQ(type, REG_MULTI_SZ);
  // The size is that of the converted text: nine characters and a NUL make 10 bytes, with the euro
  // sign as the single byte 0x80.
  EXPECT_EQ(QueryString(key, "Text"), std::string("Gr\xfc\xdf"
                                                  "e \x80 ?\0",
                                                  10));  // code page; unmappable '?'

  DWORD count = 0;
  size = sizeof count;
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<LPBYTE>(&count), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);  // not a string: the caller tells by the type
  EXPECT_EQ(count, 4u);
  // A value without data still exists: the call succeeds, with size 0 and its type.
  EXPECT_EQ(RegQueryValueExA(key, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(RegQueryValueExA(key, "File2", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A buffer without a size is refused, as the function could not know how much fits.
  EXPECT_EQ(RegQueryValueExA(key, "File1", nullptr, &type, reinterpret_cast<LPBYTE>(small), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Closing ends the handle's life, so a second close reports it as invalid.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OpensOnlyKeysThatExist) {
  HKEY key = nullptr, sub = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Atmel\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\atmel", 0, KEY_READ, &key), ERROR_SUCCESS);  // a prefix key
  // Opened relative to the prefix key just opened, so a handle has to remember its path even when
  // the file has no section for it.
  ASSERT_EQ(RegOpenKeyExA(key, "AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects", 0, KEY_READ, &sub), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(sub, "File1").size(), 24u);
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The key exists, so the refusal comes from the write access asked for.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, RecentProjects, 0, 0x20006 /* KEY_WRITE */, &key), ERROR_ACCESS_DENIED);
}

TEST(RegistryWithoutUserReg, EveryKeyIsMissing) {
  TempPrefix prefix;
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, RecentProjects, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  DWORD size = 0;
  // The predefined key can be queried without being opened. With no file behind it the value is
  // missing, but the handle is not invalid.
  EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "File1", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

// A user.reg that is no regular file of a sane size counts as no registry:
// the start neither waits for ever nor grows without bound. Nor does a file
// that is merely odd: deep paths, long lines, many sections cost memory in
// their length, not its square.
struct UserRegFile {
  const char* label;
  std::function<void(const std::string& path)> make;
  LONG opened;  // RegOpenKeyExA on the recent projects key
};

void PrintTo(const UserRegFile& f, std::ostream* os) { *os << f.label; }

// The recent projects key comes first and is complete, so whatever is appended to this text must
// not keep it from being found.
const std::string ValidHive =
    HiveHead +
    "\n[Software\\\\Atmel\\\\AVRTools\\\\AvrStudio4\\\\AVRStudio\\\\RecentProjects] 1\n\"File1\"=\"C:\\\\a.aps\"\n";

// The second field of statm is the resident size in pages, hence the multiplication. Both numbers
// stay 0 when nothing can be read, which counts as small; the next waitpid then tells whether the
// child has ended.
long ResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// RegOpenKeyExA's result, in a child that is ended when it waits too long or
// grows beyond a bound, so a failure cannot take the suite down with it.
std::string OpenInChild() {
  const pid_t child = fork();
  if (child == 0) {
    HKEY key = nullptr;
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program. An exit status keeps eight bits, enough for the two results expected here,
    // ERROR_SUCCESS (0) and ERROR_FILE_NOT_FOUND (2).
    _exit(static_cast<int>(RegOpenKeyExA(HKEY_CURRENT_USER, RecentProjects, 0, KEY_READ, &key)));
  }
  constexpr long MemoryBound = 1l << 30;
  // A steady clock, so a change of the system time neither shortens nor stretches the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    int status = 0;
    // WNOHANG returns at once while the child runs, which lets the loop check memory and time
    // between polls.
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? "result " + std::to_string(WEXITSTATUS(status)) : "crashed";
    const bool tooBig = ResidentBytes(child) > MemoryBound;
    if (tooBig || std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Waits for the killed child, so that it does not stay behind as a zombie.
      waitpid(child, &status, 0);
      return tooBig ? "grew beyond 1 GiB" : "still waiting after 60 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The valid hive followed by about 1 MB of one shape.
std::function<void(const std::string&)> ValidHiveAnd(std::function<std::string()> shape) {
  // The lambda owns a copy of shape, because it is called long after this function has returned.
  // The large text is built when the test writes its file, not while the table is set up.
  return [shape](const std::string& path) { std::ofstream(path) << ValidHive << shape(); };
}

class UserRegKinds : public ::testing::TestWithParam<UserRegFile> {
 protected:
  TempPrefix Prefix;
};

TEST_P(UserRegKinds, OnlyARegularFileOfASaneSizeIsRead) {
  // The file has to be in place before the fork, as the child opens the registry right away.
  GetParam().make(Prefix.Dir() + "/user.reg");
  // Compares text, so a crash, a timeout or too much memory appears in the failure message in
  // words.
  EXPECT_EQ(OpenInChild(), "result " + std::to_string(GetParam().opened));
}

// Opening a FIFO that has no writer can block, and /dev/zero never ends, so these two entries test
// the waiting and the growth. The entries built with ValidHiveAnd are regular files that must
// still open: they stress one part of the parser each, such as escapes, continued lines or the
// number of sections.
const UserRegFile UserRegFiles[] = {
    {"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, ERROR_FILE_NOT_FOUND},
    {"LinkToDevZero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
     ERROR_FILE_NOT_FOUND},
    {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }, ERROR_FILE_NOT_FOUND},
    {"SparseAboveTheBound",
     [](const std::string& path) {
       std::ofstream(path) << ValidHive;
       // Extends the file with zero bytes to one byte above the bound. The stream is a temporary,
       // so the text is written and closed before the size changes.
       std::filesystem::resize_file(path, userreg::MaxFileSize + 1);
     },
     ERROR_FILE_NOT_FOUND},
    {"ValidAtTheBound",
     [](const std::string& path) {
       std::ofstream(path) << ValidHive;
       // The bound itself is still accepted, and the zero bytes after the valid text must not hide
       // the key.
       std::filesystem::resize_file(path, userreg::MaxFileSize);
     },
     ERROR_SUCCESS},
    {"DeepSectionPath", ValidHiveAnd([] { return "[" + DeepSectionPath(1 << 18) + "]\n\"V\"=dword:7\n"; }),
     ERROR_SUCCESS},
    {"DeepEscapedSectionPath",
     ValidHiveAnd([] { return "[" + Repeated("\\x41\\\\", 1 << 17) + "x]\n\"V\"=dword:7\n"; }), ERROR_SUCCESS},
    {"ManySections", ValidHiveAnd([] {
       std::string text;
       // The number makes each of the 131072 sections a key of its own, k0 to k131071, so none can
       // be merged with another.
       for (int i = 0; i < (1 << 17); ++i) text += "[k" + std::to_string(i) + "]\n";
       return text;
     }),
     ERROR_SUCCESS},
    {"LongValueName", ValidHiveAnd([] { return "[s]\n\"" + std::string(1 << 20, 'n') + "\"=\"v\"\n"; }), ERROR_SUCCESS},
    {"LongStringValue", ValidHiveAnd([] { return "[s]\n\"v\"=\"" + std::string(1 << 20, 'x') + "\"\n"; }),
     ERROR_SUCCESS},
    {"EscapedStringValue", ValidHiveAnd([] { return "[s]\n\"v\"=\"" + Repeated("\\x20ac", 1 << 17) + "\"\n"; }),
     ERROR_SUCCESS},
    {"HexListOverManyLines", ValidHiveAnd([] { return "[s]\n\"h\"=hex:" + Repeated("00,\\\n", 1 << 18) + "00\n"; }),
     ERROR_SUCCESS},
    {"BlankLines", ValidHiveAnd([] { return std::string(1 << 20, '\n'); }), ERROR_SUCCESS},
};

INSTANTIATE_TEST_SUITE_P(Kinds, UserRegKinds, ::testing::ValuesIn(UserRegFiles),
                         [](const ::testing::TestParamInfo<UserRegFile>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
