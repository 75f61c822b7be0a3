// Reads a device's rate through TCGETS2; apart because <asm/termbits.h>
// clashes with <termios.h>.
#pragma once

namespace termios2probe {

// The output rate the kernel holds for the device; 0 when the call fails.
unsigned OutputRate(const char* path);

}  // namespace termios2probe
