// The DCB seen as termios: a pure computation, touching no device, so that
// every line setting can be checked as a table.
#pragma once

#include <termios.h>

#include <optional>

#include "win32.h"

struct TermiosSetting {
  tcflag_t cflag = 0;  // bits of OwnedCflags
  tcflag_t iflag = 0;  // bits of OwnedIflags
  speed_t speed = 0;   // the B-constant, or 0 when the rate needs termios2's BOTHER
  DWORD rate = 0;
  cc_t startChar = 0;  // c_cc[VSTART], c_cc[VSTOP]
  cc_t stopChar = 0;
  bool dtr = false;  // line states to set
  bool rts = false;
  bool operator==(const TermiosSetting&) const = default;
};

// The termios bits a DCB decides; all others keep the raw mode set at opening.
constexpr tcflag_t OwnedCflags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CLOCAL | CREAD;
constexpr tcflag_t OwnedIflags =
    IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNPAR | PARMRK | IGNBRK | BRKINT | INLCR | IGNCR | ICRNL;

// Nothing when the DCB asks for what no line can do (Win32 then fails with
// ERROR_INVALID_PARAMETER).
std::optional<TermiosSetting> TermiosFromDcb(const DCB& dcb);
