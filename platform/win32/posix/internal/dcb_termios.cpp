/*
 * Checks a DCB first and then computes the termios flags, speed, flow-control characters and
 * DTR/RTS states for it, so the conversion helpers see values already in range. A refused DCB
 * gives no partial setting.
 */
#include "dcb_termios.h"

namespace {

struct StandardRate {
  DWORD rate;
  speed_t speed;
};

constexpr StandardRate StandardRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000},
};

// 0 is also the value of B0, which asks termios to hang up, so a caller must test for it before
// using it as a speed. 250000, for instance, is not in the table and gives 0.
speed_t SpeedOf(DWORD rate) {
  for (const StandardRate& r : StandardRates)
    if (r.rate == rate) return r.speed;
  return 0;
}

tcflag_t SizeBits(BYTE byteSize) {
  switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
tcflag_t ParityBits(BYTE parity) {
  switch (parity) {
    case ODDPARITY: return PARENB | PARODD;
    case EVENPARITY: return PARENB;
    case MARKPARITY: return PARENB | CMSPAR | PARODD;
    case SPACEPARITY: return PARENB | CMSPAR;
    default: return 0;
  }
}

bool IsValid(const DCB& dcb) {
  if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
      dcb.StopBits > TWOSTOPBITS)
    return false;
  // termios' CSTOPB means 1.5 stop bits with 5 data bits and 2 otherwise;
  // Win32 refuses 5 data bits with 2 stop bits as well.
  if (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5) return false;
  if (dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5) return false;
  // Equal characters matter only when XON/XOFF is in use: a DCB with both characters 0 passes
  // while fOutX and fInX are off.
  const bool xonXoff = dcb.fOutX || dcb.fInX;
  return !(xonXoff && dcb.XonChar == dcb.XoffChar);
}

}  // namespace

std::optional<TermiosSetting> TermiosFromDcb(const DCB& dcb) {
  if (!IsValid(dcb)) return std::nullopt;
  const DWORD dtrControl = dcb.fDtrControl;
  const DWORD rtsControl = dcb.fRtsControl;
  TermiosSetting s;
  // CLOCAL makes the line ignore carrier detect, and without CREAD nothing would be received.
  s.cflag = CLOCAL | CREAD | SizeBits(dcb.ByteSize) | ParityBits(dcb.Parity);
  if (dcb.StopBits != ONESTOPBIT) s.cflag |= CSTOPB;
  // Linux has one switch for both directions of the RTS/CTS handshake.
  if (dcb.fOutxCtsFlow || rtsControl == RTS_CONTROL_HANDSHAKE) s.cflag |= CRTSCTS;
  // DSR/DTR handshake has no termios counterpart; DTR is simply raised.
  if (dcb.fOutX) s.iflag |= IXON;
  if (dcb.fInX) s.iflag |= IXOFF;
  if (dcb.fParity) s.iflag |= INPCK;
  s.rate = dcb.BaudRate;
  s.speed = SpeedOf(dcb.BaudRate);
  s.startChar = static_cast<cc_t>(dcb.XonChar);
  s.stopChar = static_cast<cc_t>(dcb.XoffChar);
  s.dtr = dtrControl != DTR_CONTROL_DISABLE;
  // RTS_CONTROL_TOGGLE leaves RTS low, like RTS_CONTROL_DISABLE.
  s.rts = rtsControl == RTS_CONTROL_ENABLE || rtsControl == RTS_CONTROL_HANDSHAKE;
  return s;
}
