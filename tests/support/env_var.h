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
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (FOld)
      setenv(FName.c_str(), FOld->c_str(), 1);
    else
      unsetenv(FName.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};
