// The flash launcher's pieces behind the main window's handlers (Unit1):
// its discovery at start (FormCreate), "h" (Button_hexClick), "tools..."
// (Button1Click) and "flash" (Btn_flashClick).
//
// How it works: the discovery shows `AVR32_HOME` in the receive pane, takes the
// most recent AVR Studio 4 project from the registry, looks for avrdude next to
// the program and at one fixed path, and picks the first hex file of the
// project's `default\` folder. "flash" joins the command line for `cmd` from
// the project drive, the selected port, the avrdude command word and the hex
// file, each piece quoted for `cmd` when it holds a blank or a character
// special to it, so that no file or folder name adds a command; a hex file on
// another drive than the project's is given by its full path. When the shell
// starts nothing, "flash" says why in a message, as "tools..." does. All text
// is in the ANSI code page.
// On Windows the line goes to the real cmd.exe, which expands %NAME% even
// inside quotes and finds a bare "avrdude" in the drive root and on PATH
// only: a hex file whose path holds '%' goes by its short name (and "flash"
// refuses with a message when it has none without '%'), and cmd.exe's window
// inherits a PATH with the program's folder first, where our avrdude lies.
// flash_line.cpp holds the line's pieces, flash_launcher.cpp the discovery's
// and the shell's; the handlers that use them are the window's, in Unit1.cpp.
#pragma once

#include <cstdint>
#include <optional>

#include "classes.h"
#include "win32.h"

// The unit's variables, filled by the discovery (HexDirRel also by "h").
extern AnsiString ProjectDir;    // the project's folder, ending in '\' or ':'
extern AnsiString ProjectDrive;  // "C:", "\\server\share" or empty
extern AnsiString HexDirRel;     // the hex folder relative to ProjectDrive's root
extern AnsiString AvrdudeCmd;    // the command word that starts avrdude, or empty
extern AnsiString ExeDir;        // the program file's folder, ending in '\'

// The string value `ValueName` of `KeyPath` under HKEY_CURRENT_USER; empty
// when the key or value is missing or empty. A value that is not a string
// raises Exception "Ungültiger Datentyp für '<ValueName>'".
AnsiString ReadRegString(const AnsiString& KeyPath, const AnsiString& ValueName);

// The folder of the most recent AVR Studio 4 project (the registry's
// RecentProjects "File1"); raises as ReadRegString does.
AnsiString RecentProjectFolder();
// The program file's folder, ending in '\'.
AnsiString ProgramFileFolder();
// "avrdude" when avrdude.exe lies in ExeDir, else the fixed path's command
// when that exists, else empty.
AnsiString FindAvrdude();
// The name of the first entry that matches pattern, as the file system lists it.
std::optional<AnsiString> FirstMatch(const AnsiString& pattern);
// ShellExecuteA's result as a number (< 32: nothing started).
std::int32_t ShellResult(HINSTANCE result);
// Why "flash" or "tools..." started nothing, as "err N: why".
AnsiString FlashFailureText(std::int32_t result);
AnsiString ToolsFailureText(std::int32_t result);

// Everything up to and including the last '\' or ':'; the rest.
AnsiString FolderPart(const AnsiString& Path);
AnsiString NamePart(const AnsiString& Path);

// "C:" of "C:\x", "\\server\share" of "\\server\share\x", else empty.
AnsiString DrivePart(const AnsiString& Path);

// Folder (ending in '\') without its drive and the backslash behind it when
// its drive is Drive (letter case aside); unchanged on another drive.
AnsiString RelativeForm(const AnsiString& Folder, const AnsiString& Drive);

// The value of the environment variable Name; empty when it is unset.
AnsiString EnvironmentVariable(const AnsiString& Name);

#ifdef _WIN32
// While it lives, PATH has ExeDir first, for the command window that "flash"
// starts: the real cmd.exe finds the line's bare "avrdude" in the drive root
// and on PATH only, and our avrdude, the front, lies in the program's folder.
class ProgramFolderFirstOnPath {
 public:
  ProgramFolderFirstOnPath();
  ~ProgramFolderFirstOnPath();
  ProgramFolderFirstOnPath(const ProgramFolderFirstOnPath&) = delete;
  ProgramFolderFirstOnPath& operator=(const ProgramFolderFirstOnPath&) = delete;

 private:
  AnsiString FOld;
};
#endif

// The parameter line of the "flash" command for `cmd`. On Windows, raises
// Exception when the hex file's path holds '%' and has no short name without.
AnsiString FlashParameterLine(const AnsiString& PortText, const AnsiString& HexFileName);
