// Environment variables set for one test.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// An environment variable with a value (or unset) while the object lives.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    Set(name, value);
  }
  ~EnvVar() { Set(FName.c_str(), FOld ? FOld->c_str() : nullptr); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // On Windows the runtime's copy and the process's environment both change
  // (an empty value removes the name there: Windows has no empty variables).
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
#endif
  }

  std::string FName;
  std::optional<std::string> FOld;
};
