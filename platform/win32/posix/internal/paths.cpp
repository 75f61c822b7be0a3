/*
 * Translates paths between their Windows and host forms. Towards the host, FullPath makes the text
 * absolute, HostPathOfFull picks the root the path starts from, and MatchComponent then finds the
 * entry for one component after another on the disk. Towards Windows, WindowsPathOf looks for the
 * deepest folder that is a drive's root and renders the rest with WindowsName. MatchComponent
 * compares against WindowsName too, which is how a generated short name leads back to its entry.
 * Nothing is cached here, so results follow the disk and the drive mappings as they are at the
 * call.
 */
#include "paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "prefix.h"
#include "text.h"

namespace win32paths {
namespace {

constexpr std::string_view UnixPrefix = "\\\\?\\unix\\";  // Wine's name for host paths off every drive

char Upper(char c) { return DriveLetter(c).value_or(c); }
bool HasDrive(const std::string& p) { return p.size() >= 2 && DriveLetter(p[0]) && p[1] == ':'; }

std::string Backslashed(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Empty parts are dropped: "a//b/" split at '/' gives "a" and "b", so callers need not care about
// leading, doubled or trailing separators.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    // The min turns npos into the text's length: the last part is cut there, and start then lies
    // past the end, which stops the loop.
    const std::size_t end = std::min(text.find(sep, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// "X:" + path below the root: "." dropped, ".." stops at the root.
std::string Normalized(char drive, const std::string& belowRoot) {
  std::vector<std::string> parts;
  for (const std::string& part : Split(belowRoot, '\\')) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string full{Upper(drive), ':'};
  // A root keeps its backslash ("C:\"), while other results end without one; ExistingFileOf relies
  // on this to recognise a root.
  if (parts.empty()) return full + '\\';
  for (const std::string& part : parts) full += '\\' + part;
  return full;
}

// Expects drive in upper case, as it is compared with an upper-cased letter. Without a
// driveFolders callback, a drive other than the current one is taken to be at its root.
std::string FolderOfDrive(char drive, const std::string& currentFolder, const DriveFolders& driveFolders) {
  if (HasDrive(currentFolder) && Upper(currentFolder[0]) == drive) return currentFolder;
  if (driveFolders) return driveFolders(drive);
  return std::string{drive, ':', '\\'};
}

std::string JoinHost(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// Uses lstat, so a symbolic link counts as an entry even when its target is missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool IsNonFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Takes an unsigned char because UTF-8 bytes from 0x80 up would be negative in a signed char and
// pass for control characters.
bool IsForbiddenInNames(unsigned char c) {
  return c < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

bool IsShortNameCharacter(char c) { return (c >= '0' && c <= '9') || DriveLetter(c); }

// Up to max of the letters and digits of text, upper-cased.
std::string ShortNamePart(std::string_view text, std::size_t max) {
  std::string part;
  for (char c : text)
    if (part.size() < max && IsShortNameCharacter(c)) part += Upper(c);
  return part;
}

// Three characters of a hash (FNV-1a) of the whole host name.
std::string HashPart(std::string_view name) {
  constexpr std::string_view Digits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Three digits of 5 bits each use the low 15 bits of the hash, so 32768 values are possible and
  // two names can share one.
  return {Digits[(hash >> 10) & 31], Digits[(hash >> 5) & 31], Digits[hash & 31]};
}

// The form is 8.3: up to 4 characters, '~', 3 of the hash, then up to 3 of the extension.
// "a:b.text" becomes "AB~", the hash part and ".TEX". A dot in first place starts no extension.
std::string ShortName(const std::string& hostName) {
  const std::size_t dot = hostName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  std::string name = ShortNamePart(std::string_view(hostName).substr(0, hasExtension ? dot : hostName.size()), 4) +
                     '~' + HashPart(hostName);
  const std::string extension = hasExtension ? ShortNamePart(std::string_view(hostName).substr(dot + 1), 3) : "";
  return extension.empty() ? name : name + '.' + extension;
}

// The entry of folder that a Windows name component means: the entry of that
// very name when it is a Windows name, else the one whose Windows name matches
// without regard to case (the first of several that differ only in case;
// none when a short name is among several). A component that matches no
// entry is kept as written when it is a Windows name, else it means nothing.
std::optional<std::string> MatchComponent(const std::string& folder, const std::string& name) {
  if (!IsWindowsName(name)) return std::nullopt;
  // The exact spelling wins over entries that differ in case, and saves reading the folder.
  if (Exists(JoinHost(folder, name))) return name;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  // A folder that cannot be opened leaves the name as written, so a path through folders that do
  // not exist yet still gets a host path.
  if (!dir) return name;
  const std::string folded = win32text::FoldCase(name);
  std::vector<std::string> matches;
  bool shortNameMatched = false;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string shown = WindowsName(entry->d_name);
    if (win32text::FoldCase(shown) != folded) continue;
    matches.push_back(entry->d_name);
    shortNameMatched = shortNameMatched || shown != entry->d_name;
  }
  if (matches.empty()) return name;
  if (shortNameMatched && matches.size() > 1) return std::nullopt;
  // First in the order readdir gave them, which is not sorted.
  return matches.front();
}

// The host path below root that the components of a Windows path lead to.
std::optional<std::string> HostPathBelow(std::string root, const std::string& components) {
  for (const std::string& part : Split(components, '\\')) {
    const std::optional<std::string> entry = MatchComponent(root, part);
    if (!entry) return std::nullopt;
    root = JoinHost(root, *entry);
  }
  return root;
}

std::optional<std::string> HostPathOfFull(const std::string& full) {
  if (full.starts_with(UnixPrefix)) return HostPathBelow("/", full.substr(UnixPrefix.size()));
  // A path such as "\\server\share" arrives here with no drive and has no host path.
  if (!HasDrive(full)) return std::nullopt;
  const std::optional<std::string> root = DriveRoot(full[0]);
  if (!root) return std::nullopt;
  return HostPathBelow(*root, full.substr(2));
}

struct DriveId {
  char letter;
  dev_t device;
  ino_t inode;
};

std::vector<DriveId> MappedDrives() {
  std::vector<DriveId> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    struct stat st {};
    if (const auto root = DriveRoot(letter); root && stat(root->c_str(), &st) == 0)
      drives.push_back({letter, st.st_dev, st.st_ino});
  }
  return drives;
}

// Compares device and inode rather than text, so a folder reached through a symbolic link is still
// recognised as the drive's root.
std::optional<char> DriveWithRoot(const std::vector<DriveId>& drives, const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return std::nullopt;
  for (const DriveId& drive : drives)  // in letter order: the lowest wins
    if (drive.device == st.st_dev && drive.inode == st.st_ino) return drive.letter;
  return std::nullopt;
}

std::string AbsoluteHostPath(const std::string& hostPath) {
  std::filesystem::path path(hostPath);
  if (path.is_relative()) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) path = std::filesystem::path(cwd) / path;
  }
  // Works on the text alone: the path need not exist, and symbolic links keep their names.
  return path.lexically_normal().string();
}

std::string WindowsTail(const std::vector<std::string>& parts, std::size_t from) {
  std::string tail;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) tail += '\\';
    tail += WindowsName(parts[i]);
  }
  return tail;
}

}  // namespace

std::optional<char> DriveLetter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return c;
  return std::nullopt;
}

bool IsWindowsName(const std::string& name) {
  // MatchComponent also meets these two in readdir's listing; they stay as they are instead of
  // getting a short name.
  if (name == "." || name == "..") return true;
  // Win32 strips trailing dots and spaces from a name, so a host entry called "a." needs a short
  // name to be reachable.
  if (name.empty() || name.ends_with('.') || name.ends_with(' ')) return false;
  if (std::any_of(name.begin(), name.end(), [](char c) { return IsForbiddenInNames(static_cast<unsigned char>(c)); }))
    return false;
  return win32text::Utf8FromAnsi(win32text::AnsiFromUtf8(name)) == name;  // the code page holds it
}

std::string WindowsName(const std::string& hostName) {
  return IsWindowsName(hostName) ? hostName : ShortName(hostName);
}

std::optional<std::string> DriveRoot(char letter) {
  if (!DriveLetter(letter)) return std::nullopt;
  const std::optional<std::string> target = win32prefix::DosDeviceTarget(std::string{letter, ':'});
  // Z: stands for the host's root unless it is mapped elsewhere; other letters without a target
  // are no drive.
  if (!target) return Upper(letter) == 'Z' ? std::optional<std::string>("/") : std::nullopt;
  char resolved[PATH_MAX];
  // A target that cannot be resolved, for instance because it is missing, is returned as
  // configured.
  return realpath(target->c_str(), resolved) ? std::string(resolved) : *target;
}

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  return WindowsPathOf(getcwd(cwd, sizeof cwd) ? cwd : "/");
}

// With "C:\a" as current folder, "b" gives "C:\a\b", "\b" gives "C:\b", and "d:x\..\y" without a
// callback gives "D:\y". Paths that begin with two backslashes come back without "." and ".."
// being resolved.
std::string FullPath(const std::string& winPath, const std::string& currentFolder, const DriveFolders& driveFolders) {
  const std::string path = Backslashed(winPath);
  if (path.starts_with("\\\\")) return path;
  const std::string current = HasDrive(currentFolder) ? currentFolder : "Z:\\";
  if (HasDrive(path)) {
    const char drive = Upper(path[0]);
    const std::string rest = path.substr(2);
    if (rest.starts_with('\\')) return Normalized(drive, rest);
    return Normalized(drive, FolderOfDrive(drive, current, driveFolders).substr(2) + '\\' + rest);
  }
  if (path.starts_with('\\')) return Normalized(current[0], path);
  return Normalized(current[0], current.substr(2) + '\\' + path);
}

std::optional<std::string> HostPathOf(const std::string& winPath) { return HostPathOf(winPath, CurrentFolder()); }

std::optional<std::string> HostPathOf(const std::string& winPath, const std::string& currentFolder) {
  return HostPathOfFull(FullPath(winPath, currentFolder));
}

std::string WindowsPathOf(const std::string& hostPath) {
  const std::string absolute = AbsoluteHostPath(hostPath);
  const std::vector<std::string> parts = Split(absolute, '/');
  const std::vector<DriveId> drives = MappedDrives();
  // Goes from the whole path down to depth 0, the host's root, so the deepest drive wins. With C:
  // at /home/c and Z: at /, the path /home/c/x matches at depth 2 and gives "C:\x", not
  // "Z:\home\c\x".
  for (std::size_t depth = parts.size() + 1; depth-- > 0;) {
    std::string prefix = "/";
    for (std::size_t i = 0; i < depth; ++i) prefix = JoinHost(prefix, parts[i]);
    if (const auto letter = DriveWithRoot(drives, prefix))
      return std::string{*letter, ':', '\\'} + WindowsTail(parts, depth);
  }
  return std::string(UnixPrefix) + WindowsTail(parts, 0);
}

std::optional<std::string> ExistingHostFile(const std::string& hostFolder, const std::string& name) {
  const std::optional<std::string> entry = MatchComponent(hostFolder, name);
  if (!entry) return std::nullopt;
  const std::string path = JoinHost(hostFolder, *entry);
  if (IsNonFolder(path)) return path;
  const bool exeName = name.size() > 4 && win32text::EqualNoCase(name.substr(name.size() - 4), ".exe");
  // The fallback from "tool.exe" to an executable "tool" applies only when nothing has the full
  // name; a folder called "tool.exe" ends the search.
  if (!exeName || Exists(path)) return std::nullopt;
  const std::optional<std::string> stem = MatchComponent(hostFolder, name.substr(0, name.size() - 4));
  if (!stem) return std::nullopt;
  const std::string program = JoinHost(hostFolder, *stem);
  if (IsNonFolder(program) && access(program.c_str(), X_OK) == 0) return program;
  return std::nullopt;
}

std::optional<std::string> ExistingFileOf(const std::string& winPath) {
  return ExistingFileOf(winPath, CurrentFolder());
}

std::optional<std::string> ExistingFileOf(const std::string& winPath, const std::string& currentFolder) {
  const std::string full = FullPath(winPath, currentFolder);
  const std::size_t cut = full.rfind('\\');
  // FullPath drops a trailing backslash after a folder on a drive, so on a drive this refuses just
  // the root, which names no file.
  if (cut == std::string::npos || cut + 1 == full.size()) return std::nullopt;
  const std::optional<std::string> folder = HostPathOfFull(full.substr(0, cut + 1));
  if (!folder) return std::nullopt;
  // The last component is resolved apart from its folder so that the ".exe" fallback can apply to
  // it.
  return ExistingHostFile(*folder, full.substr(cut + 1));
}

}  // namespace win32paths
