// The ATmega2560's 256 KiB program flash: erased bytes read 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class FlashMemory {
 public:
  static constexpr std::size_t kSize = 256 * 1024;

  FlashMemory();

  void Erase();
  // False (and nothing written or read) when the range leaves the memory.
  bool Write(std::size_t address, std::span<const std::uint8_t> bytes);
  bool Read(std::size_t address, std::size_t count, std::vector<std::uint8_t>& out) const;
  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

  // Writes the whole image to `path` through a temporary file and a rename, so a
  // reader never sees half an image. False on any failure.
  bool SaveTo(const std::string& path) const;

 private:
  static bool Fits(std::size_t address, std::size_t count);

  std::vector<std::uint8_t> FBytes;
};
