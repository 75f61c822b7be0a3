// STK500v2 as an ATmega2560's serial bootloader speaks it: frames
// `1B seq len_hi len_lo 0E body ck` (ck = XOR of all bytes before it), each
// request answered by one frame echoing its seq.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "flash_memory.h"

namespace stk500v2 {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kMessageStart = 0x1B;
constexpr std::uint8_t kToken = 0x0E;

enum Command : std::uint8_t {
  kSignOn = 0x01,
  kSetParameter = 0x02,
  kGetParameter = 0x03,
  kLoadAddress = 0x06,
  kEnterProgmode = 0x10,
  kLeaveProgmode = 0x11,
  kChipErase = 0x12,
  kProgramFlash = 0x13,
  kReadFlash = 0x14,
  kReadSignature = 0x1B,
};

enum Status : std::uint8_t {
  kOk = 0x00,
  kFailed = 0xC0,
  kUnknownCommand = 0xC9,
};

struct Message {
  std::uint8_t seq = 0;
  Bytes body;
};

// Frame encoding and checksum.
Bytes EncodeFrame(std::uint8_t seq, std::span<const std::uint8_t> body);

// Reassembles frames byte by byte, since a frame may arrive split over reads.
// Frames with a bad checksum, a wrong token or an oversized body are dropped.
class FrameReader {
 public:
  // Takes one received byte; returns the message it completes, if any.
  std::optional<Message> Push(std::uint8_t byte);
  void Reset() { FState = State::Start; }

 private:
  // Larger than any request avrdude sends (a 256-byte page plus 10 header bytes),
  // small enough that a stray 0x1B cannot swallow much.
  static constexpr std::size_t kMaxBody = 300;

  enum class State { Start, Seq, SizeHigh, SizeLow, Token, Body, Checksum };

  State FState = State::Start;
  std::uint8_t FChecksum = 0;
  std::size_t FSize = 0;
  Message FMessage;
};

// Answers request bodies as the stock Mega 2560 bootloader does, on the flash.
class Bootloader {
 public:
  Bootloader(FlashMemory& flash, bool refuseErase) : FFlash(flash), FRefuseErase(refuseErase) {}

  Bytes Answer(std::span<const std::uint8_t> request);
  // Forgets the session's state (address), as a reset would.
  void Reset() { FByteAddress = 0; }

 private:
  Bytes GetParameter(std::span<const std::uint8_t> request) const;
  Bytes LoadAddress(std::span<const std::uint8_t> request);
  Bytes ChipErase();
  Bytes ProgramFlash(std::span<const std::uint8_t> request);
  Bytes ReadFlash(std::span<const std::uint8_t> request);
  Bytes ReadSignature(std::span<const std::uint8_t> request) const;

  FlashMemory& FFlash;
  bool FRefuseErase;
  std::size_t FByteAddress = 0;
};

}  // namespace stk500v2
