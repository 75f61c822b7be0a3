// The DCB's flags word: Win32's bit fields seen as the 32-bit word at byte 8,
// bit 0 (fBinary) first, as the documented layout places them. Tests state
// flags as such words.
#pragma once

#include <cstddef>
#include <cstring>

#include "win32.h"

inline constexpr std::size_t DcbFlagsOffset = 8;

inline DWORD DcbFlagsWord(const DCB& dcb) {
  DWORD word = 0;
  std::memcpy(&word, reinterpret_cast<const char*>(&dcb) + DcbFlagsOffset, sizeof word);
  return word;
}

inline void SetDcbFlagsWord(DCB& dcb, DWORD word) {
  std::memcpy(reinterpret_cast<char*>(&dcb) + DcbFlagsOffset, &word, sizeof word);
}
