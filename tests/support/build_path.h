// Paths that the build hands to tests (CMake's file names) as the test
// program must name them: on Windows built on Linux and run under Wine, a
// host path "/a/b" is "Z:\a\b" (Wine's drive Z: is the host's root).
#pragma once

#include <string>

inline std::string BuildPath(std::string path) {
#ifdef _WIN32
  if (path.starts_with('/')) path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}
