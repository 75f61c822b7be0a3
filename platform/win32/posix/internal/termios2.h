// The kernel's arbitrary-rate interface. Its header <asm/termbits.h> clashes
// with <termios.h>, so it lives in a source file of its own.
#pragma once

namespace kernelrate {

// Sets input and output rate through TCSETS2 with BOTHER; 0 or an errno value.
int SetArbitraryRate(int fd, unsigned rate);
// The output rate the driver keeps, in bits per second; 0 when unknown.
unsigned KeptRate(int fd);

}  // namespace kernelrate
