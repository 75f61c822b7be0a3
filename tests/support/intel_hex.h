// Intel HEX files for the tests that program the board emulator, and the flash
// such a file leaves behind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using HexImage = std::map<std::uint32_t, std::vector<std::uint8_t>>;  // start address -> bytes

// 16-byte data records, an extended linear address record whenever the upper
// 16 address bits change, records never crossing a 64 KiB boundary.
std::string IntelHex(const HexImage& image);

// A flash of flashSize bytes after writing image into an erased (0xFF) part.
std::vector<std::uint8_t> FlashAfterWriting(const HexImage& image, std::size_t flashSize = 256 * 1024);
