// BuildCommDCBA on any text: it must end with a result, leave the DCB as it
// was when it fails, and when it succeeds set what it always sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string mode(reinterpret_cast<const char*>(data), size);  // read up to a NUL, as the API does
  DCB start{};
  start.DCBlength = sizeof start;
  start.BaudRate = 1234;
  start.ByteSize = 7;
  start.fDummy2 = 0x1FFFF;  // bits BuildCommDCB leaves alone
  DCB dcb = start;
  if (!BuildCommDCBA(mode.c_str(), &dcb)) {
    if (GetLastError() != ERROR_INVALID_PARAMETER || std::memcmp(&dcb, &start, sizeof dcb) != 0) std::abort();
    return 0;
  }
  const bool sane = dcb.DCBlength == start.DCBlength && dcb.fBinary == 1 && dcb.BaudRate > 0 && dcb.ByteSize >= 5 &&
                    dcb.ByteSize <= 8 && dcb.Parity <= SPACEPARITY && dcb.StopBits <= TWOSTOPBITS;
  if (!sane) std::abort();
  return 0;
}
