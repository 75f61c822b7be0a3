/*
 * Keeps the flash image as one byte vector of fixed size; reads and writes pass the same range
 * check before they touch it.
 */
#include "flash_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

FlashMemory::FlashMemory() : FBytes(kSize, 0xFF) {}

void FlashMemory::Erase() { std::fill(FBytes.begin(), FBytes.end(), 0xFF); }

// Subtracts instead of adding, so a huge count cannot wrap round. At address 262143 one byte is
// left: count 1 fits, 2 does not. An empty range at kSize itself fits.
bool FlashMemory::Fits(std::size_t address, std::size_t count) { return address <= kSize && count <= kSize - address; }

bool FlashMemory::Write(std::size_t address, std::span<const std::uint8_t> bytes) {
  if (!Fits(address, bytes.size())) return false;
  std::copy(bytes.begin(), bytes.end(), FBytes.begin() + static_cast<std::ptrdiff_t>(address));
  return true;
}

bool FlashMemory::Read(std::size_t address, std::size_t count, std::vector<std::uint8_t>& out) const {
  if (!Fits(address, count)) return false;
  const auto first = FBytes.begin() + static_cast<std::ptrdiff_t>(address);
  out.assign(first, first + static_cast<std::ptrdiff_t>(count));
  return true;
}

bool FlashMemory::SaveTo(const std::string& path) const {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(FBytes.data(), 1, FBytes.size(), file) == FBytes.size();
  // fclose comes first so the file is closed even after a short write; it also reports errors from
  // the final flush. The rename runs only if both succeeded.
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
