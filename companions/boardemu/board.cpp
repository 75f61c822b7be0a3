/*
 * Sends each received byte either back as the firmware's echo or through the frame reader to the
 * bootloader. Every way a session ends goes through EndSession, which resets the bootloader,
 * reports the flash and plans the next greeting. The caller must keep calling Tick, since only
 * there is a greeting sent or a silent session ended.
 */
#include "board.h"

#include <utility>

Board::Board(std::string greetingLine, bool refuseErase, SessionEnded sessionEnded)
    : FGreetingLine(std::move(greetingLine)),
      FSessionEnded(std::move(sessionEnded)),
      FBootloader(FFlash, refuseErase) {}

void Board::PortOpened(Clock::time_point now) {
  FPortOpen = true;
  // Must come before the due time is set: EndSession makes the greeting due at once, and the boot
  // wait has to replace that.
  if (FInBootloader) EndSession();
  FGreetingDue = now + kBootWindow;
}

void Board::PortClosed() {
  FPortOpen = false;
  if (FInBootloader) EndSession();
  FGreetingDue.reset();
}

std::string Board::Receive(std::string_view bytes, Clock::time_point now) {
  std::string answer;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!FInBootloader && byte == stk500v2::kMessageStart) {
      FInBootloader = true;
      FGreetingDue.reset();
      FFrameReader.Reset();
    }
    if (FInBootloader) {
      FLastByte = now;
      answer += AnswerBootloaderByte(byte);
    } else {
      answer += c;
    }
  }
  return answer;
}

std::string Board::AnswerBootloaderByte(std::uint8_t byte) {
  const std::optional<stk500v2::Message> request = FFrameReader.Push(byte);
  if (!request) return {};
  const stk500v2::Bytes reply = stk500v2::EncodeFrame(request->seq, FBootloader.Answer(request->body));
  // The reply is already encoded, so resetting the bootloader cannot change it. Later bytes of the
  // same chunk are echoed again, unless a new frame starts.
  if (request->body[0] == stk500v2::kLeaveProgmode) EndSession();
  return {reply.begin(), reply.end()};
}

std::string Board::Tick(Clock::time_point now) {
  if (FInBootloader && now - FLastByte >= kSessionSilence) EndSession();
  if (!FGreetingDue || now < *FGreetingDue) return {};
  FGreetingDue.reset();
  return FGreetingLine;
}

std::optional<Board::Clock::time_point> Board::NextDeadline() const {
  if (FInBootloader) return FLastByte + kSessionSilence;
  return FGreetingDue;
}

// The firmware starts again right away.
void Board::EndSession() {
  FInBootloader = false;
  FBootloader.Reset();
  // The earliest possible time, so the next Tick greets whatever its `now`.
  if (FPortOpen) FGreetingDue = Clock::time_point::min();
  FSessionEnded(FFlash);
}
