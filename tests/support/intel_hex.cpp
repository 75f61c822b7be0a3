/*
 * Turns an image into Intel HEX text, record by record, and separately into the flash contents it
 * should leave.
 */
#include "intel_hex.h"

#include <algorithm>
#include <cstdio>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string HexRecord(std::uint8_t type, std::uint16_t address, const Bytes& data) {
  Bytes record = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                  static_cast<std::uint8_t>(address), type};
  record.insert(record.end(), data.begin(), data.end());
  std::uint8_t sum = 0;
  for (std::uint8_t byte : record) sum += byte;
  // Makes the record's bytes sum to 0 modulo 256: the end record 00 00 00 01 sums to 1 and gets
  // FF.
  record.push_back(static_cast<std::uint8_t>(-sum));
  std::string line = ":";
  char digits[3];
  for (std::uint8_t byte : record) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    line += digits;
  }
  return line + "\n";
}

}  // namespace

std::string IntelHex(const HexImage& image) {
  std::string hex;
  // Readers assume upper address bits of 0 at the start, so data below 0x10000 needs no type 4
  // record.
  std::uint32_t segment = 0;
  for (const auto& [start, bytes] : image) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::uint32_t address = start + static_cast<std::uint32_t>(at);
      if (address >> 16 != segment) {
        segment = address >> 16;
        hex += HexRecord(4, 0, {static_cast<std::uint8_t>(segment >> 8), static_cast<std::uint8_t>(segment)});
      }
      // At 0x1FFF8 with 20 bytes left, the boundary allows 8; the next pass starts at 0x20000 and
      // first writes a type 4 record.
      const std::size_t count = std::min<std::size_t>({16, bytes.size() - at, 0x10000 - (address & 0xFFFF)});
      hex += HexRecord(
          0, static_cast<std::uint16_t>(address),
          {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count)});
      at += count;
    }
  }
  return hex + HexRecord(1, 0, {});
}

std::vector<std::uint8_t> FlashAfterWriting(const HexImage& image, std::size_t flashSize) {
  // Each block must end within flashSize, as the copy checks no bounds.
  std::vector<std::uint8_t> flash(flashSize, 0xFF);
  for (const auto& [start, bytes] : image)
    std::copy(bytes.begin(), bytes.end(), flash.begin() + static_cast<std::ptrdiff_t>(start));
  return flash;
}
