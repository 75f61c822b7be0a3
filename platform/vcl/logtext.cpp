#include "logtext.h"

#include <algorithm>
#include <cstring>

namespace vcl {

LogText::LogText() { Clear(); }
LogText::~LogText() = default;

void LogText::Clear() {
  FBlocks.clear();
  FSize = 0;
  FLineStarts = {0};
  FRowsBefore = {0};
}

void LogText::Put(char c) {
  const std::size_t inBlock = FSize % kBlockSize;
  if (inBlock == 0) FBlocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
  FBlocks.back()[inBlock] = c;
  ++FSize;
}

void LogText::EndLine() {
  const std::size_t last = FLineStarts.size() - 1;
  const std::int64_t rowsBefore = FRowsBefore[last] + Rows(LineLength(last));
  Put('\n');
  FLineStarts.push_back(FSize);
  FRowsBefore.push_back(rowsBefore);
}

void LogText::Append(std::string_view s) {
  s = s.substr(0, s.find('\0'));
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      EndLine();
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      Put(s[i]);
    }
  }
}

std::string LogText::Bytes(std::uint64_t from, std::uint64_t count) const {
  std::string out;
  from = std::min(from, FSize);
  count = std::min(count, FSize - from);
  out.reserve(count);
  while (count > 0) {
    const std::size_t inBlock = from % kBlockSize;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize - inBlock));
    out.append(FBlocks[from / kBlockSize].get() + inBlock, n);
    from += n;
    count -= n;
  }
  return out;
}

std::string LogText::Text() const {
  std::string text;
  text.reserve(FSize + FLineStarts.size());
  for (char c : Bytes(0, FSize)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::uint64_t LogText::LineLength(std::size_t line) const {
  const std::uint64_t end = line + 1 < FLineStarts.size() ? FLineStarts[line + 1] - 1 : FSize;
  return end - FLineStarts[line];
}

std::int64_t LogText::Rows(std::uint64_t length) const {
  return length == 0 ? 1 : static_cast<std::int64_t>((length + FColumns - 1) / FColumns);
}

void LogText::SetColumns(int columns) {
  FColumns = std::max(columns, 1);
  std::int64_t rows = 0;
  for (std::size_t line = 0; line < FLineStarts.size(); ++line) {
    FRowsBefore[line] = rows;
    rows += Rows(LineLength(line));
  }
}

std::int64_t LogText::RowCount() const {
  const std::size_t last = FLineStarts.size() - 1;
  return FRowsBefore[last] + Rows(LineLength(last));
}

LogText::Row LogText::RowAt(std::int64_t index) const {
  const auto after = std::upper_bound(FRowsBefore.begin(), FRowsBefore.end(), index);
  const auto line = static_cast<std::size_t>(after - FRowsBefore.begin() - 1);
  const std::uint64_t skipped = static_cast<std::uint64_t>(index - FRowsBefore[line]) * FColumns;
  const std::uint64_t length = LineLength(line);
  return {FLineStarts[line] + skipped, std::min<std::uint64_t>(length - std::min(skipped, length), FColumns)};
}

std::int64_t LogText::RowOf(std::uint64_t offset) const {
  offset = std::min(offset, FSize);
  const auto after = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), offset);
  const auto line = static_cast<std::size_t>(after - FLineStarts.begin() - 1);
  const std::uint64_t column = offset - FLineStarts[line];
  std::int64_t row = static_cast<std::int64_t>(column / FColumns);
  if (column > 0 && column % FColumns == 0) --row;
  return FRowsBefore[line] + row;
}

}  // namespace vcl
