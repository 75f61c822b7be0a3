// Drives and Windows paths on the host file system, through the prefix.
//
// How it works: drive X: is the host folder named by the prefix's link
// dosdevices/x: (made canonical, so host paths never pass through the link);
// Z: is "/" unless a link says otherwise. A Windows path is first made full
// ("X:\a\b") against a current folder: '/' counts as '\', a rooted path
// ("\foo") lies on the current drive, "X:foo" against that drive's current
// folder, "." is dropped and ".." never climbs above the root. Its components
// are then looked up on the host one by one, each matched without regard to
// case as Windows does (an exact match preferred); a component that does not
// exist is kept as written, so the result may name a file yet to be made,
// unless it is no Windows name: then the path leads nowhere. The other way, a
// host path is expressed through the deepest folder above it that is a drive
// root (same device and inode), the lowest letter on a tie, each component by
// its Windows name.
//
// Host names and Windows names: Linux lets one file name hold '\', ':' and
// other characters that a Windows name cannot, and such a name must never be
// read as more than one component or as a drive. So, as under Wine, a host
// entry whose name Windows could not hold as it is appears under a short name
// made from it (WindowsName), and a component is matched against these names
// only: the mangled name leads back to exactly that entry, the raw host name
// leads nowhere. A short name that several entries share leads nowhere either.
// All text here is UTF-8; the A-functions convert from and to the code page.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace win32paths {

// The drive letter of c in upper case; nothing when c is no ASCII letter.
std::optional<char> DriveLetter(char c);

// Whether Windows could hold name as it is: not empty, in the code page, none
// of \ / : * ? " < > | or control characters, no trailing dot or blank ("."
// and ".." are the folder entries themselves).
bool IsWindowsName(const std::string& name);

// The name under which a host entry appears to the program: itself when it is
// a Windows name, else an 8.3 short name made from it: up to four of its
// letters and digits, '~' and three characters of a hash of the whole name,
// then up to three letters and digits of its extension ("x\Z:\tmp\evil.hex"
// appears as "XZTM~NNN.HEX").
std::string WindowsName(const std::string& hostName);

// Host folder of a drive (letter in any case); nothing when it is not mapped.
std::optional<std::string> DriveRoot(char letter);

// The process's working folder in Windows form ("C:\work", "Z:\").
std::string CurrentFolder();

// Current folder of another drive (upper-case letter), as an interpreter
// keeps one per drive; without it such a drive's root is taken.
using DriveFolders = std::function<std::string(char drive)>;

// winPath made full ("X:\a\b") against currentFolder (itself a full path).
// UNC paths ("\\server\share") come back unchanged.
std::string FullPath(const std::string& winPath, const std::string& currentFolder,
                     const DriveFolders& driveFolders = {});

// Host path of a Windows path, against the process's working folder or the
// given one; nothing when its drive is not mapped or it is a UNC path.
std::optional<std::string> HostPathOf(const std::string& winPath);
std::optional<std::string> HostPathOf(const std::string& winPath, const std::string& currentFolder);

// Windows path of a host path (relative ones against the working folder);
// "\\?\unix\..." when no drive holds it (only when Z: is mapped elsewhere).
std::string WindowsPathOf(const std::string& hostPath);

// The existence test of a file that is not a folder, with Cygwin's rule: a
// missing "X.exe" also names the host executable "X". Gives the host path of
// the file found. ExistingHostFile looks for name in a host folder.
std::optional<std::string> ExistingHostFile(const std::string& hostFolder, const std::string& name);
std::optional<std::string> ExistingFileOf(const std::string& winPath);
std::optional<std::string> ExistingFileOf(const std::string& winPath, const std::string& currentFolder);

}  // namespace win32paths
