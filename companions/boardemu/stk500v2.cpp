/*
 * Turns a received byte stream into request bodies, runs each against the flash and wraps bodies
 * into frames. FrameReader checks framing and checksum only; Bootloader takes the bare body, whose
 * first byte picks the command, and returns a body that EncodeFrame can wrap with the request's
 * seq. A load-address request sets the byte address that later program and read requests share and
 * move forward, so the order of requests matters.
 */
#include "stk500v2.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace stk500v2 {
namespace {

constexpr std::string_view kProgrammerName = "AVRISP_2";
constexpr std::array<std::uint8_t, 3> kSignature = {0x1E, 0x98, 0x01};

// Parameters a bootloader reports; every other one reads 0, and setting any is
// accepted and ignored (the SCK duration means nothing without ISP).
std::uint8_t ParameterValue(std::uint8_t parameter) {
  switch (parameter) {
    case 0x90: return 0x0F;  // hardware version
    case 0x91: return 0x02;  // software major
    case 0x92: return 0x0A;  // software minor
    default: return 0x00;
  }
}

std::size_t BigEndian16(std::uint8_t high, std::uint8_t low) { return static_cast<std::size_t>(high) << 8 | low; }

Bytes StatusReply(std::uint8_t command, std::uint8_t status) { return {command, status}; }

}  // namespace

Bytes EncodeFrame(std::uint8_t seq, std::span<const std::uint8_t> body) {
  // The length goes out high byte first: a body of 266 bytes gives 01 0A. Two bytes hold it, so a
  // body must stay below 65536 bytes.
  const std::uint8_t header[] = {kMessageStart, seq, static_cast<std::uint8_t>(body.size() >> 8),
                                 static_cast<std::uint8_t>(body.size()), kToken};
  // Sized once and filled by copying: GCC 12 mistakes inserting into a vector
  // built from a short list for an overflow.
  Bytes frame(std::size(header) + body.size() + 1);
  auto end = std::copy(std::begin(header), std::end(header), frame.begin());
  end = std::copy(body.begin(), body.end(), end);
  std::uint8_t checksum = 0;
  // Here end points at the last slot, so the checksum covers the header and body but not itself.
  for (auto byte = frame.begin(); byte != end; ++byte) checksum ^= *byte;
  *end = checksum;
  return frame;
}

std::optional<Message> FrameReader::Push(std::uint8_t byte) {
  // The received checksum byte stays out of the sum, since it is what the sum is compared with.
  if (FState != State::Checksum) FChecksum ^= byte;
  switch (FState) {
    case State::Start:
      if (byte == kMessageStart) {
        // Noise skipped while waiting for a start byte has gone into the sum, so it restarts from
        // the start byte alone.
        FChecksum = byte;
        FState = State::Seq;
      }
      return std::nullopt;
    case State::Seq:
      FMessage.seq = byte;
      FState = State::SizeHigh;
      return std::nullopt;
    case State::SizeHigh:
      FSize = static_cast<std::size_t>(byte) << 8;
      FState = State::SizeLow;
      return std::nullopt;
    case State::SizeLow:
      FSize |= byte;
      // A length of 0 or above 300 sends the reader back to hunting for a start byte; 01 0A makes
      // 266 and goes on. Body relies on a length of at least 1, because it compares sizes only
      // after storing a byte.
      FState = FSize > 0 && FSize <= kMaxBody ? State::Token : State::Start;
      return std::nullopt;
    case State::Token:
      // The body may have been moved out with the last message, or still hold one whose checksum
      // failed, so it is emptied before bytes are added.
      FMessage.body.clear();
      FState = byte == kToken ? State::Body : State::Start;
      return std::nullopt;
    case State::Body:
      FMessage.body.push_back(byte);
      if (FMessage.body.size() == FSize) FState = State::Checksum;
      return std::nullopt;
    case State::Checksum:
      // Set before the comparison, so the reader is ready for the next frame whether this one is
      // accepted or dropped.
      FState = State::Start;
      if (byte != FChecksum) return std::nullopt;
      return std::move(FMessage);
  }
  return std::nullopt;
}

Bytes Bootloader::Answer(std::span<const std::uint8_t> request) {
  if (request.empty()) return StatusReply(0, kUnknownCommand);
  const std::uint8_t command = request[0];
  switch (command) {
    case kSignOn: {
      Bytes reply = {kSignOn, kOk, static_cast<std::uint8_t>(kProgrammerName.size())};
      reply.insert(reply.end(), kProgrammerName.begin(), kProgrammerName.end());
      return reply;
    }
    case kSetParameter:
    case kEnterProgmode:
    case kLeaveProgmode: return StatusReply(command, kOk);
    case kGetParameter: return GetParameter(request);
    case kLoadAddress: return LoadAddress(request);
    case kChipErase: return ChipErase();
    case kProgramFlash: return ProgramFlash(request);
    case kReadFlash: return ReadFlash(request);
    case kReadSignature: return ReadSignature(request);
    default: return StatusReply(command, kUnknownCommand);
  }
}

Bytes Bootloader::GetParameter(std::span<const std::uint8_t> request) const {
  if (request.size() < 2) return StatusReply(kGetParameter, kFailed);
  return {kGetParameter, kOk, ParameterValue(request[1])};
}

// A word address; bit 31 only says the part has extended addressing.
Bytes Bootloader::LoadAddress(std::span<const std::uint8_t> request) {
  if (request.size() < 5) return StatusReply(kLoadAddress, kFailed);
  // The bytes 80 00 01 00 lose their top bit and give word 0x100, which becomes byte address 0x200
  // below.
  const std::uint32_t word = (static_cast<std::uint32_t>(request[1] & 0x7F) << 24) |
                             (static_cast<std::uint32_t>(request[2]) << 16) |
                             (static_cast<std::uint32_t>(request[3]) << 8) | request[4];
  FByteAddress = static_cast<std::size_t>(word) * 2;
  return StatusReply(kLoadAddress, kOk);
}

Bytes Bootloader::ChipErase() {
  if (FRefuseErase) return StatusReply(kChipErase, kFailed);
  FFlash.Erase();
  return StatusReply(kChipErase, kOk);
}

// Request: 13 count_hi count_lo mode delay cmd1 cmd2 cmd3 poll1 poll2 data...
Bytes Bootloader::ProgramFlash(std::span<const std::uint8_t> request) {
  constexpr std::size_t kHeader = 10;
  if (request.size() < kHeader) return StatusReply(kProgramFlash, kFailed);
  const std::size_t count = BigEndian16(request[1], request[2]);
  // The length test comes first, so a request whose data does not match its count never reaches
  // the flash. A 256-byte page needs exactly 266 bytes.
  if (request.size() != kHeader + count || !FFlash.Write(FByteAddress, request.subspan(kHeader)))
    return StatusReply(kProgramFlash, kFailed);
  // The next page can follow without another load-address: 0x200 plus 256 bytes gives 0x300. A
  // failed write returns earlier and leaves the address alone.
  FByteAddress += count;
  return StatusReply(kProgramFlash, kOk);
}

// Request: 14 count_hi count_lo cmd; reply: 14 00 data... 00.
Bytes Bootloader::ReadFlash(std::span<const std::uint8_t> request) {
  Bytes data;
  // Three bytes are enough, as the trailing cmd byte is not looked at. The size test must come
  // before the count is read from the request.
  if (request.size() < 3 || !FFlash.Read(FByteAddress, BigEndian16(request[1], request[2]), data))
    return StatusReply(kReadFlash, kFailed);
  FByteAddress += data.size();
  Bytes reply = {kReadFlash, kOk};
  reply.insert(reply.end(), data.begin(), data.end());
  reply.push_back(kOk);
  return reply;
}

// Request: 1B 04 30 00 index 00; reply: 1B 00 byte 00.
Bytes Bootloader::ReadSignature(std::span<const std::uint8_t> request) const {
  // Valid indexes are 0 to 2; index 1 answers 0x98.
  if (request.size() < 5 || request[4] >= kSignature.size()) return StatusReply(kReadSignature, kFailed);
  return {kReadSignature, kOk, kSignature[request[4]], kOk};
}

}  // namespace stk500v2
