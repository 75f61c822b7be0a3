// The flash launcher: its helpers, the discovery at start, "h", "flash" (the
// command line as the terminal receives it) and the registry value's errors.
// "tools..." and the avrdude search outside this program's folder are in
// flash_probe_tests.cpp; flashing the board emulator in flash_e2e_tests.cpp.
#include <fcntl.h>
#include <gmock/gmock.h>

#include <QTest>

#include "flash_fixture.h"
#include "paths.h"

namespace {

// ---- helpers ----

struct RelativeRow {
  const char* drive;
  const char* folder;
  const char* result;
};

// The drive goes, with its backslash, only when it matches without regard to case: "c:" takes
// "C:\avr\default\" to "avr\default\". A folder on another drive stays whole, one without a drive
// is unchanged, and a share such as "\\srv\share" counts as a drive.
TEST(FlashHelpers, RelativeForm) {
  const RelativeRow rows[] = {
      {"C:", "C:\\Projekte\\blink\\default\\", "Projekte\\blink\\default\\"},
      {"c:", "C:\\avr\\default\\", "avr\\default\\"},
      {"", "default\\", "default\\"},
      {"C:", "D:\\hex\\", "D:\\hex\\"},
      {"C:", "default\\", "default\\"},
      {"\\\\srv\\share", "\\\\SRV\\Share\\avr\\default\\", "avr\\default\\"},
  };
  // The call takes the folder first and the drive second, the reverse of the row's fields.
  for (const RelativeRow& row : rows) EXPECT_EQ(RelativeForm(row.folder, row.drive), row.result) << row.folder;
}

// FolderPart keeps the closing backslash or colon, so folder and name joined give the path again:
// "C:" and "z.hex" make "C:z.hex". A path that starts with a single backslash has no drive part.
TEST(FlashHelpers, DriveFolderAndNameParts) {
  EXPECT_EQ(DrivePart("C:\\work\\blink\\"), "C:");
  EXPECT_EQ(DrivePart("\\\\srv\\share\\work\\"), "\\\\srv\\share");
  EXPECT_EQ(DrivePart("\\\\srv\\share"), "\\\\srv\\share");
  EXPECT_EQ(DrivePart("\\work\\"), "");
  EXPECT_EQ(DrivePart("work\\"), "");
  EXPECT_EQ(FolderPart("C:\\work\\blink\\blink.aps"), "C:\\work\\blink\\");
  EXPECT_EQ(FolderPart("C:blink.aps"), "C:");
  EXPECT_EQ(FolderPart("blink.aps"), "");
  EXPECT_EQ(NamePart("C:\\x\\y\\z.hex"), "z.hex");
  EXPECT_EQ(NamePart("C:z.hex"), "z.hex");
}

// The line's pieces as the discovery leaves them.
void Discovered(const char* drive, const char* hexDirRel, const char* avrdude) {
  // These are globals that FlashParameterLine reads besides its arguments, so a test can build the
  // line without opening a window. They outlive the test, hence all three are set each time.
  ProjectDrive = drive;
  HexDirRel = hexDirRel;
  AvrdudeCmd = avrdude;
}

// The line changes to the project drive and then to its root. At the root ".." is the root itself,
// so "..\proj\default\main.hex" means C:\proj\default\main.hex.
TEST(FlashLine, TheWorkedExample) {
  Discovered("C:", "proj\\default\\", "avrdude");
  const AnsiString line = FlashParameterLine("COM3", "main.hex");
  EXPECT_EQ(line,
            "/k C: & cd \\ & mode COM3 dtr=on > NUL & avrdude -c stk500v2 -p m2560 -PCOM3 -B 115200 "
            "-U flash:w:..\\proj\\default\\main.hex & pause & exit");
  // 86 characters up to the space before "-U" and 50 from there on; each "\\" in the source is one
  // character. The count catches a slip in the expected text itself.
  EXPECT_EQ(line.size(), 136u);
}

// The quotes go round the whole argument of -U, not just the file name, and a quote inside is
// doubled. Within them cmd takes the "&" of the name as text and not as the start of another
// command.
TEST(FlashLine, NamesThatNeedItAreQuotedForCmd) {
  Discovered("C:", "My Projects\\default\\", "F:\\Atmel\\avrdude3arduino\\avrdude");
  EXPECT_EQ(FlashParameterLine("COM3", "a \"b\" & c.hex"),
            "/k C: & cd \\ & mode COM3 dtr=on > NUL & F:\\Atmel\\avrdude3arduino\\avrdude -c stk500v2 -p m2560 "
            "-PCOM3 -B 115200 -U \"flash:w:..\\My Projects\\default\\a \"\"b\"\" & c.hex\" & pause & exit");
}

// HexDirRel still carries its drive here, so no "..\" may be put before it.
TEST(FlashLine, AFileOnAnotherDriveGoesByItsFullPath) {
  Discovered("C:", "D:\\hex\\", "avrdude");
  EXPECT_NE(FlashParameterLine("COM3", "a.hex").find(" -U flash:w:D:\\hex\\a.hex & pause"), AnsiString::npos);
}

// Empty pieces leave their places in the line, such as the two spaces after "/k" and the bare
// "-P"; the function neither fails nor drops the option.
TEST(FlashLine, NothingFoundGivesTheBarePieces) {
  Discovered("", "default\\", "");
  EXPECT_EQ(
      FlashParameterLine("", ""),
      "/k  & cd \\ & mode  dtr=on > NUL &  -c stk500v2 -p m2560 -P -B 115200 -U flash:w:..\\default\\ & pause & exit");
}

// ---- the registry value ----

struct RegRow {
  // The line as the registry file holds it, where a backslash is doubled already; the C++ literal
  // doubles it again, so four in the source are one in the value.
  const char* valueLine;
  const char* result;
};

// A value that is missing, an empty one and a missing key all give "", so a caller can't tell them
// apart.
TEST(ReadRegString, StringValuesMissingAndEmpty) {
  Project project;
  const RegRow rows[] = {
      {"\"File1\"=\"C:\\\\work\\\\blink\\\\blink.aps\"", "C:\\work\\blink\\blink.aps"},
      {"\"File1\"=str(2):\"%USERPROFILE%\\\\p.aps\"", "%USERPROFILE%\\p.aps"},  // not expanded
      {"\"File1\"=\"\"", ""},
      {"\"File2\"=\"C:\\\\other.aps\"", ""},
  };
  // The same project is rewritten for each row, so a read must see the file as it is now and not
  // what an earlier row left.
  for (const RegRow& row : rows) {
    project.SetFile1(row.valueLine);
    EXPECT_EQ(ReadRegString("Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects", "File1"), row.result)
        << row.valueLine;
  }
  EXPECT_EQ(ReadRegString("Software\\Atmel\\Nothing", "File1"), "");
}

// Even a list of strings, str(7), is refused though it holds text; only the plain and the str(2)
// forms pass in these tests.
TEST(ReadRegString, AValueThatIsNoStringRaisesTheFrameworksException) {
  Project project;
  for (const char* line : {"\"File1\"=dword:00000004", "\"File1\"=hex:00,01", "\"File1\"=str(7):\"a\\0b\\0\""}) {
    project.SetFile1(line);
    try {
      ReadRegString("Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects", "File1");
      // Reached only when the call returns, since a throw jumps straight to the handler.
      ADD_FAILURE() << "no exception for " << line;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), Ansi("Ungültiger Datentyp für 'File1'"));
    }
  }
}

// ---- the discovery ----

TEST(Discovery, ProjectFolderPartHexFileAndAvrdudeNextToTheProgram) {
  // Checked first, because AvrdudeCmd below can be the bare name only if the file is there; its
  // absence is then reported as a matter of the build.
  ASSERT_TRUE(fs::exists(ProgramFolder() + "/avrdude")) << "the build links avrdude next to this test program";
  EnvVar avr32("AVR32_HOME", "C:\\Programme\\Atmel\\AVR Tools\\AVR32");
  FlashWindow w({2});
  // The registry value and the files must be in place before Open, which runs the discovery.
  w.project.SetFile1("\"File1\"=\"C:\\\\work\\\\blink\\\\blink.aps\"");
  w.project.Write("drive_c/work/blink/default/blink.hex");
  // A file with another extension in the same folder, which must not be taken for the hex file.
  w.project.Write("drive_c/work/blink/default/blink.elf");
  w.Open();
  EXPECT_EQ(w->MemoRec->Text(), "C:\\Programme\\Atmel\\AVR Tools\\AVR32\r\n");
  EXPECT_EQ(w->Edit1->Text(), "C:\\work\\blink\\");
  EXPECT_EQ(w->Edit2->Text(), "m2560");
  EXPECT_EQ(w->Edit3->Text(), "blink.hex");
  EXPECT_EQ(ProjectDir, "C:\\work\\blink\\");
  EXPECT_EQ(ProjectDrive, "C:");
  // The project folder with "default\" added and the drive taken off, the form the flash line puts
  // after "..\".
  EXPECT_EQ(HexDirRel, "work\\blink\\default\\");
  EXPECT_EQ(AvrdudeCmd, "avrdude");
  EXPECT_EQ(ExeDir, Ansi(win32paths::WindowsPathOf(ProgramFolder()).c_str()) + "\\");
  EXPECT_EQ(w->Serial1->COMPort(), 2);
  EXPECT_TRUE(w.boxes.Messages.empty());
  // A picture of the window is saved only when the variable names a folder; ordinary runs skip
  // this.
  if (const char* dir = std::getenv("QUORVEL_SCREENSHOTS")) {
    const QString file = QString::fromUtf8(dir) + "/flash-discovery.png";
    EXPECT_TRUE(WidgetOf(&w.Form())->grab().save(file)) << file.toStdString();
  }
}

// The line is added even when the variable is unset, so the pane holds one line break rather than
// nothing.
TEST(Discovery, Avr32HomeUnsetGivesAnEmptyFirstLine) {
  EnvVar avr32("AVR32_HOME", nullptr);
  FlashWindow w;
  w.Open();
  EXPECT_EQ(w->MemoRec->Text(), "\r\n");
}

// A missing hex file is no error: the project folder still shows and no message box appears.
TEST(Discovery, NoHexFileLeavesTheNameEmpty) {
  FlashWindow w;
  w.Open();
  EXPECT_EQ(w->Edit1->Text(), "C:\\proj\\");
  EXPECT_EQ(w->Edit3->Text(), "");
  EXPECT_TRUE(w.boxes.Messages.empty());
}

TEST(Discovery, SeveralHexFilesGiveTheFirstTheFileSystemLists) {
  FlashWindow w;
  for (const char* name : {"b.hex", "a.hex", "c.HEX", "z.hex"})
    w.project.Write(std::string("drive_c/proj/default/") + name);
  // The listing order depends on the file system, so the test asks the same search for its first
  // hit instead of assuming "a.hex".
  WIN32_FIND_DATAA first{};
  const HANDLE search = FindFirstFileA("C:\\proj\\default\\*.hex", &first);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  w.Open();
  EXPECT_EQ(w->Edit3->Text(), first.cFileName);
}

// The search goes by name alone, so a directory that matches *.hex is taken like a file.
TEST(Discovery, AFolderNamedLikeAHexFileCounts) {
  FlashWindow w;
  fs::create_directories(w.project.Host("drive_c/proj/default/old.hex"));
  w.Open();
  EXPECT_EQ(w->Edit3->Text(), "old.hex");
}

TEST(Discovery, MissingKeySearchesDefaultAtTheRootOfTheCurrentDrive) {
  FlashWindow w;
  // A registry file with nothing but its header, so the key itself is missing and not just its
  // value.
  w.project.Write("user.reg", "WINE REGISTRY Version 2\n");
  w.project.Write("drive_c/default/root.hex");
  fs::create_directories(w.project.Host("drive_c/work"));
  const fs::path oldCwd = fs::current_path();
  // The current folder is drive_c/work while the file lies in drive_c/default, so the test passes
  // only if the search starts at the drive's root and not at the current folder.
  fs::current_path(w.project.Host("drive_c/work"));
  w.Open();
  // The current folder belongs to the whole process; it is put back before the checks so that
  // later tests don't inherit it.
  fs::current_path(oldCwd);
  EXPECT_EQ(w->Edit1->Text(), "");
  EXPECT_EQ(ProjectDir, "");
  EXPECT_EQ(ProjectDrive, "");
  EXPECT_EQ(HexDirRel, "default\\");
  EXPECT_EQ(w->Edit3->Text(), "root.hex");
  EXPECT_TRUE(w.boxes.Messages.empty());
}

TEST(Discovery, AValueOfTheWrongTypeShowsTheErrorAndTheWindowStillOpens) {
  FlashWindow w({2, 3});
  w.project.SetFile1("\"File1\"=dword:00000004");
  // A hex file and two ports are there to be found, so the empty fields and port 0 below come from
  // the discovery stopping at the exception.
  w.project.Write("drive_c/proj/default/main.hex");
  w.Open();
  ASSERT_EQ(w.boxes.Messages.size(), 1u);
  EXPECT_EQ(w.boxes.Messages[0], QString::fromUtf8("Ungültiger Datentyp für 'File1'"));
  EXPECT_EQ(w.boxes.Icons[0], QMessageBox::Critical);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Edit1->Text(), "");
  EXPECT_EQ(w->Edit2->Text(), "");
  EXPECT_EQ(w->Edit3->Text(), "");
  EXPECT_EQ(w->Serial1->COMPort(), 0);
  for (const AnsiString* variable : {&ProjectDir, &ProjectDrive, &HexDirRel, &AvrdudeCmd, &ExeDir})
    EXPECT_EQ(*variable, "");
  EXPECT_EQ(w->MemoRec->Lines()->Count(), 1);  // the AVR32_HOME line only
  // With no port set, connecting must leave the port closed.
  w->ButtonConnect->Click();
  EXPECT_FALSE(w->Serial1->Active());
}

// ---- "flash": the parameter line as the terminal gets it ----

// The terminal replaced by a recorder: its arguments are "-e", cmd, the line.
class FlashLineCapture {
 public:
  explicit FlashLineCapture(const Project& project)
      : FRecorder(project.Recorder("bin/terminal")), FTerminal("QUORVEL_TERMINAL", FRecorder.c_str()) {}

  std::string Press(TForm1& form) const {
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/cmd")) << "the build puts cmd next to this test program";
    // A file left by an earlier press would satisfy the wait below at once and pass for the new
    // one.
    fs::remove(FRecorder + ".argv");
    QTest::mouseClick(WidgetOf(form.Btn_flash), Qt::LeftButton);
    const std::string argv = WaitForFile(FRecorder + ".argv");
    const std::string head = "-e\n" + ProgramFolder() + "/cmd\n";
    EXPECT_TRUE(argv.starts_with(head)) << argv;
    // Cuts off the head and the final line break: 15 characters with a head of 10 leave 4. The min
    // keeps substr from throwing when the recorded text is shorter than the head; the result is
    // then empty.
    return argv.substr(std::min(head.size(), argv.size()), argv.size() - head.size() - 1);
  }

 private:
  // Must stay declared before FTerminal, which is initialised from it; members are built in order
  // of declaration.
  std::string FRecorder;
  EnvVar FTerminal;
};

// The terminal must get the parameter line as one argument: the recorder puts each argument on its
// own line, so a split at the spaces would show as extra line breaks.
TEST(Flash, TheWorkedExampleReachesTheTerminalWhole) {
  FlashWindow w({3});
  w.project.Write("drive_c/proj/default/main.hex");
  FlashLineCapture capture(w.project);
  w.Open();
  ASSERT_EQ(w->COMComboBox1->Text(), "COM3");
  const std::string line = capture.Press(w.Form());
  EXPECT_EQ(line,
            "/k C: & cd \\ & mode COM3 dtr=on > NUL & avrdude -c stk500v2 -p m2560 -PCOM3 -B 115200 "
            "-U flash:w:..\\proj\\default\\main.hex & pause & exit");
  EXPECT_EQ(line.size(), 136u);
}

// An xterm, also behind x-terminal-emulator's link, opens 100 by 40
// characters, so that avrdude's output stays in view (cmd titles the window
// with what runs); the line is the same.
TEST(Flash, AnXtermWindowIsLargeEnoughForAvrdudesOutput) {
  for (const char* terminal : {"bin/xterm", "bin/x-terminal-emulator"}) {
    FlashWindow w({3});
    w.project.Write("drive_c/proj/default/main.hex");
    const std::string xterm = w.project.Recorder("bin/xterm");
    // The link's own name doesn't say xterm, so the -geometry arguments appear only if its target
    // is looked at. The record is still expected beside the link, the path by which the program
    // was started.
    fs::create_symlink(xterm, w.project.Host("bin/x-terminal-emulator"));
    const EnvVar chosen("QUORVEL_TERMINAL", w.project.Host(terminal).c_str());
    w.Open();
    QTest::mouseClick(WidgetOf(w->Btn_flash), Qt::LeftButton);
    EXPECT_EQ(WaitForFile(w.project.Host(terminal) + ".argv"),
              "-geometry\n100x40\n-e\n" + ProgramFolder() + "/cmd\n" + FlashParameterLine("COM3", "main.hex") + "\n")
        << terminal;
  }
}

// No input from a terminal while the object lives: the program runs as one
// started from the desktop.
class NoTerminalInput {
 public:
  NoTerminalInput() : FSaved(dup(STDIN_FILENO)) {
    const int none = open("/dev/null", O_RDONLY);
    // Descriptor 0 now refers to /dev/null on its own account, so the extra one can be closed. The
    // real input was duplicated before this, or it would be lost.
    dup2(none, STDIN_FILENO);
    close(none);
  }
  ~NoTerminalInput() {
    dup2(FSaved, STDIN_FILENO);
    close(FSaved);
  }
  // A copy would restore and close the same saved descriptor a second time.
  NoTerminalInput(const NoTerminalInput&) = delete;
  NoTerminalInput& operator=(const NoTerminalInput&) = delete;

 private:
  int FSaved;
};

// "flash" that starts nothing says why in a message, as "tools..." does, and
// the trace says it too.
TEST(Flash, ThatStartsNothingSaysWhy) {
  const struct {
    const char* name;
    const char* terminal;  // QUORVEL_TERMINAL
    const char* display;
    bool xtermOnly;  // xterm the only terminal program, else none
    const char* message;
    const char* trace;
  } cases[] = {
      {"no terminal program", nullptr, ":0", false, "err 31: kein Terminalprogramm für cmd, bitte xterm installieren",
       "ShellExecuteA cmd: no terminal program (x-terminal-emulator, xterm) and no terminal to run in -> 31"},
      {"the chosen terminal is not there", "/nonexistent/terminal", ":0", false,
       "err 2: cmd konnte nicht gestartet werden",
       "ShellExecuteA cmd: QUORVEL_TERMINAL names no program: /nonexistent/terminal -> 2"},
      {"only xterm, under Wayland only", nullptr, nullptr, true,
       "err 27: kein Terminalprogramm für Wayland (xterm braucht X), bitte foot installieren",
       "needs X, there is only Wayland (WAYLAND_DISPLAY, no DISPLAY), and no terminal to run in -> 27"},
  };
  for (const auto& c : cases) {
    // A window of its own for each case, so the message list starts empty and must end with
    // exactly one entry.
    FlashWindow w({3});
    if (c.xtermOnly) w.project.Recorder("bin/xterm");
    const EnvVar terminal("QUORVEL_TERMINAL", c.terminal);
    const EnvVar display("DISPLAY", c.display);
    // Set in every case; only the last one lacks DISPLAY as well, which leaves xterm without an X
    // server.
    const EnvVar wayland("WAYLAND_DISPLAY", "wayland-0");
    const EnvVar path("PATH", w.project.Host("bin").c_str());  // no other terminal program on it
    const EnvVar trace("QUORVEL_TRACE", "1");
    // With a terminal as input the program could have one to run in, and the traces expect "no
    // terminal to run in".
    const NoTerminalInput desktop;
    w.Open();
    ::testing::internal::CaptureStderr();
    QTest::mouseClick(WidgetOf(w->Btn_flash), Qt::LeftButton);
    const std::string traced = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.boxes.Messages, std::vector<QString>{QString::fromUtf8(c.message)}) << c.name;
    // The added line break pins the end of the trace line, code included, while its start may
    // differ.
    EXPECT_THAT(traced, ::testing::HasSubstr(std::string(c.trace) + "\n")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(w.project.Host("bin/xterm.argv"))) << c.name;
  }
}

// ---- "h" ----

class HexChoice : public ::testing::Test {
 protected:
  // The hex files are written before Open, so that main.hex is the one found and the other two are
  // left to choose by hand.
  void SetUp() override {
    w.project.Write("drive_c/proj/default/main.hex");
    w.project.Write("drive_c/x/y/z.hex");
    w.project.Write("drive_d/hex/a.hex");
    w.Open();
  }
  // Presses "h"; the dialog is checked and then chooses hostFile, or is
  // cancelled when there is none.
  void Choose(const std::optional<std::string>& hostFile) {
    bool shown = false;
    // The handler refers to this call's locals, so each dialog needs its own Choose.
    w.boxes.OnFileDialog = [&](QFileDialog* dialog) {
      shown = true;
      EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Hex File auswählen"));
      EXPECT_EQ(dialog->directory().absolutePath().toStdString(), w.project.Host("drive_c/proj/default"));
      EXPECT_EQ(dialog->nameFilters(), QStringList{"*.hex"});
      if (!hostFile) return dialog->reject();
      dialog->selectFile(QString::fromStdString(*hostFile));
      // QFileDialog makes accept protected; through the base class it is public.
      static_cast<QDialog*>(dialog)->accept();
    };
    QTest::mouseClick(WidgetOf(w->Button_hex), Qt::LeftButton);
    // The checks in the handler run only if a dialog appears, so without this line a button that
    // does nothing would pass.
    EXPECT_TRUE(shown);
  }

  FlashWindow w{{3}};
};

TEST_F(HexChoice, CancelChangesNothing) {
  Choose(std::nullopt);
  EXPECT_EQ(w->Edit1->Text(), "C:\\proj\\");
  EXPECT_EQ(w->Edit3->Text(), "main.hex");
  EXPECT_EQ(HexDirRel, "proj\\default\\");
}

// Edit1 now shows the chosen file's folder instead of the project's, and HexDirRel follows it
// without the drive.
TEST_F(HexChoice, AFileOnTheProjectDrive) {
  Choose(w.project.Host("drive_c/x/y/z.hex"));
  EXPECT_EQ(w->Edit1->Text(), "C:\\x\\y\\");
  EXPECT_EQ(HexDirRel, "x\\y\\");
  EXPECT_EQ(w->Edit3->Text(), "z.hex");
  FlashLineCapture capture(w.project);
  EXPECT_NE(capture.Press(w.Form()).find(" -U flash:w:..\\x\\y\\z.hex & pause & exit"), std::string::npos);
}

TEST_F(HexChoice, AFileOnAnotherDriveGoesByItsFullPath) {
  Choose(w.project.Host("drive_d/hex/a.hex"));
  EXPECT_EQ(w->Edit1->Text(), "D:\\hex\\");
  EXPECT_EQ(HexDirRel, "D:\\hex\\");
  EXPECT_EQ(w->Edit3->Text(), "a.hex");
  // The project drive stays C: though the file is on D:, so the line still starts there and names
  // the file by its full path.
  EXPECT_EQ(ProjectDrive, "C:");
  FlashLineCapture capture(w.project);
  EXPECT_NE(capture.Press(w.Form()).find(" -U flash:w:D:\\hex\\a.hex & pause & exit"), std::string::npos);
}

}  // namespace
