// File attributes and wildcard searches on the host file system, seen through
// the prefix's drives. Attributes follow Wine: folders are DIRECTORY, other
// entries ARCHIVE; READONLY when nobody may write, HIDDEN for dot-names.
// A search lists the entries in the order the file system returns them, each
// under its Windows name (a host name that Windows could not hold appears
// under its short name), and matches the pattern against that name.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "errors.h"
#include "handles.h"
#include "missing.h"
#include "paths.h"
#include "text.h"
#include "win32.h"

namespace {

using win32text::AnsiFromUtf8;
using win32text::Utf8FromAnsi;

std::string HostJoin(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

DWORD AttributesOf(const std::string& name, const struct stat& st) {
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attributes |= FILE_ATTRIBUTE_READONLY;
  if (name.starts_with('.') && !IsDotEntry(name)) attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

// The Windows name of the entry a host path names.
std::string LastComponent(const std::string& hostPath) {
  return win32paths::WindowsName(std::filesystem::path(hostPath).filename().string());
}

FILETIME FileTimeOf(const struct timespec& t) {
  constexpr std::uint64_t SecondsFrom1601To1970 = 11644473600ull;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(t.tv_sec) + SecondsFrom1601To1970) * 10000000ull +
                              static_cast<std::uint64_t>(t.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

WIN32_FIND_DATAA FindDataOf(const std::string& name, const struct stat& st) {
  WIN32_FIND_DATAA data{};
  data.dwFileAttributes = AttributesOf(name, st);
  data.ftCreationTime = FileTimeOf(st.st_mtim);
  data.ftLastAccessTime = FileTimeOf(st.st_atim);
  data.ftLastWriteTime = FileTimeOf(st.st_mtim);
  const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  const std::string ansi = AnsiFromUtf8(name);
  std::memcpy(data.cFileName, ansi.data(), std::min<std::size_t>(ansi.size(), MAX_PATH - 1));
  return data;
}

// '*' any run of characters, '?' exactly one; on case-folded UTF-16.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++, starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// As in DOS, "x.*" also takes a name without extension ("*.*" takes all).
bool NameMatches(const std::string& pattern, const std::string& name) {
  const std::u16string p = win32text::Utf16FromUtf8(win32text::FoldCase(pattern));
  const std::u16string n = win32text::Utf16FromUtf8(win32text::FoldCase(name));
  return WildcardMatch(p, n) || (p.ends_with(u".*") && WildcardMatch(p, n + u'.'));
}

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

struct SearchPattern {
  std::string folder;  // Windows path, "" for the current folder
  std::string name;
};

SearchPattern SplitPattern(const std::string& pattern) {
  const std::size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string::npos) return {pattern.substr(0, cut + 1), pattern.substr(cut + 1)};
  if (pattern.size() >= 2 && pattern[1] == ':') return {pattern.substr(0, 2), pattern.substr(2)};
  return {"", pattern};
}

struct FoundName {
  std::string host;
  std::string shown;  // its Windows name
};

// The folder's entries that match, in readdir order; a pattern without
// wildcards names one entry, the exact one preferred.
std::vector<FoundName> MatchingNames(DIR* dir, const std::string& pattern, bool driveRoot) {
  std::vector<FoundName> names;
  while (const dirent* entry = readdir(dir)) {
    const FoundName name{entry->d_name, win32paths::WindowsName(entry->d_name)};
    if (driveRoot && IsDotEntry(name.host)) continue;  // Windows lists "." and ".." only below a root
    if (!NameMatches(pattern, name.shown)) continue;
    if (!HasWildcards(pattern) && name.shown == pattern) return {name};
    names.push_back(name);
  }
  if (!HasWildcards(pattern) && names.size() > 1) names.resize(1);
  return names;
}

class FileSearch : public win32handles::HandleObject {
 public:
  explicit FileSearch(std::vector<WIN32_FIND_DATAA> entries) : FEntries(std::move(entries)) {}
  void Close() override {}

  // The next entry after the first, or false at the end.
  bool Next(WIN32_FIND_DATAA* data) {
    std::lock_guard lock(FMutex);
    if (FNext >= FEntries.size()) return false;
    *data = FEntries[FNext++];
    return true;
  }

 private:
  std::mutex FMutex;
  std::vector<WIN32_FIND_DATAA> FEntries;
  std::size_t FNext = 1;
};

HANDLE FailSearch(DWORD code) { return FailWith(code, INVALID_HANDLE_VALUE); }

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string winPath = Utf8FromAnsi(path);
  const std::optional<std::string> host = win32paths::HostPathOf(winPath);
  if (!host) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st {};
  if (stat(host->c_str(), &st) == 0) return AttributesOf(LastComponent(*host), st);
  const int err = errno;
  if (const auto program = win32paths::ExistingFileOf(winPath); program && stat(program->c_str(), &st) == 0)
    return AttributesOf(LastComponent(*program), st);
  SetLastError(err == ENOENT ? MissingEntryError(*host) : Win32ErrorFromErrno(err));
  return INVALID_FILE_ATTRIBUTES;
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) return FailSearch(ERROR_INVALID_PARAMETER);
  const SearchPattern search = SplitPattern(Utf8FromAnsi(pattern));
  const std::string folder =
      win32paths::FullPath(search.folder.empty() ? "." : search.folder, win32paths::CurrentFolder());
  const std::optional<std::string> host = win32paths::HostPathOf(folder);
  if (!host) return FailSearch(ERROR_PATH_NOT_FOUND);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(host->c_str()), closedir);
  if (!dir) return FailSearch(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
  if (search.name.empty()) return FailSearch(ERROR_FILE_NOT_FOUND);

  std::vector<WIN32_FIND_DATAA> entries;
  const bool driveRoot = folder.size() == 3;
  for (const FoundName& name : MatchingNames(dir.get(), search.name, driveRoot)) {
    struct stat st {};
    const std::string path = HostJoin(*host, name.host);
    if (stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0) entries.push_back(FindDataOf(name.shown, st));
  }
  if (entries.empty()) return FailSearch(ERROR_FILE_NOT_FOUND);
  *data = entries.front();
  SetLastError(ERROR_SUCCESS);
  return win32handles::Insert(std::make_shared<FileSearch>(std::move(entries)));
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
  const auto files = win32handles::LookupAs<FileSearch>(search);
  if (!files || !data) {
    SetLastError(files ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (files->Next(data)) return TRUE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL FindClose(HANDLE search) {
  if (!win32handles::LookupAs<FileSearch>(search) || !win32handles::Remove(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
