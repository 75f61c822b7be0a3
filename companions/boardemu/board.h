// An ATmega2560 board as seen through its serial port, without the port.
//
// How it works: the board is either running its firmware or its bootloader.
// The firmware greets with one line and echoes every byte it receives. A port
// user cannot be seen raising DTR on a pseudo-terminal, so the board takes "the
// port was opened while nobody had it open" as the reset DTR causes: the
// greeting then follows after the bootloader's wait (kBootWindow), unless a
// frame started meanwhile. The first 0x1B (STK500v2 frame start) hands every
// further byte to the bootloader, which stays silent except for its replies, as
// avrdude requires. A session ends on leave-progmode, after kSessionSilence
// without a byte, or when the last user closes the port; the firmware then
// starts again and greets (only while someone has the port open: bytes sent to
// a closed port are lost). The class is pure: the caller passes the time and
// sends what it returns.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "flash_memory.h"
#include "stk500v2.h"

class Board {
 public:
  using Clock = std::chrono::steady_clock;
  // Called after every ended bootloader session with the flash as it is then.
  using SessionEnded = std::function<void(const FlashMemory&)>;

  static constexpr std::chrono::milliseconds kBootWindow{1000};
  static constexpr std::chrono::milliseconds kSessionSilence{2000};

  Board(std::string greetingLine, bool refuseErase, SessionEnded sessionEnded);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // The port got its first user: the board resets.
  void PortOpened(Clock::time_point now);
  // The port's last user closed it.
  void PortClosed();
  // Bytes from the port user; returns the board's immediate answer.
  std::string Receive(std::string_view bytes, Clock::time_point now);
  // Returns what the board sends on its own by `now` (the greeting).
  std::string Tick(Clock::time_point now);
  // When Tick next has work; nullopt when nothing is pending.
  std::optional<Clock::time_point> NextDeadline() const;

  bool InBootloader() const { return FInBootloader; }
  const FlashMemory& Flash() const { return FFlash; }

 private:
  std::string AnswerBootloaderByte(std::uint8_t byte);
  void EndSession();

  std::string FGreetingLine;
  SessionEnded FSessionEnded;
  FlashMemory FFlash;
  stk500v2::FrameReader FFrameReader;
  stk500v2::Bootloader FBootloader;
  bool FPortOpen = false;
  bool FInBootloader = false;
  Clock::time_point FLastByte{};
  std::optional<Clock::time_point> FGreetingDue;
};
