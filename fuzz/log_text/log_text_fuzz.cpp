// The receive pane's text store on arbitrary received bytes: its display
// lines hold the text in order, each within the columns, every offset finds
// its display line, and the text reads back with CR LF line breaks; past its
// ceiling it keeps the stream's end from a line's start (or from inside a
// line that has no break), at most the ceiling, after the notice line.
// Input: the columns, the ceiling (0: the program's), then reads, each a
// length byte and that many bytes; the last byte of the input, when there is
// one left over, rewraps at new columns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "logtext.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The text as appended reads, stored as the store keeps it: each read up to
// its NUL, CR LF, a lone CR and a lone LF one LF each.
void AppendModel(std::string& model, std::string_view read) {
  read = read.substr(0, read.find('\0'));
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] == '\r' || read[i] == '\n') {
      model += '\n';
      if (read[i] == '\r' && i + 1 < read.size() && read[i + 1] == '\n') ++i;
    } else {
      model += read[i];
    }
  }
}

std::string WithCrLf(std::string_view stored) {
  std::string text;
  for (char c : stored) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

// What is shown: the stream from the first kept character, after the notice.
void CheckKept(const vcl::LogText& text, const std::string& model, std::uint64_t ceiling) {
  const std::uint64_t dropped = text.Dropped();
  Require(dropped <= model.size());
  const std::string kept = model.substr(dropped);
  Require(kept.size() <= ceiling);
  // Kept from a line's start, or from inside a line once longer than a drop keeps.
  if (dropped > 0 && model[dropped - 1] != '\n') {
    const std::size_t lineStart = model.rfind('\n', dropped - 1) + 1;  // npos + 1 is 0
    const std::size_t lineEnd = std::min(model.find('\n', dropped), model.size());
    Require(lineEnd - lineStart > ceiling - ceiling / 16);
  }
  const std::string shown = dropped > 0 ? std::string(vcl::LogText::kDroppedNotice) + '\n' + kept : kept;
  Require(text.Bytes(0, text.Size()) == shown);
  Require(text.Text() == WithCrLf(shown));
}

void CheckRows(const vcl::LogText& text) {
  std::string joined;
  for (std::int64_t i = 0; i < text.RowCount(); ++i) {
    const vcl::LogText::Row row = text.RowAt(i);
    Require(row.Length <= static_cast<std::uint64_t>(text.Columns()));
    // A row goes on where the last ended, or after the line break there.
    if (row.Start != joined.size()) {
      Require(row.Start == joined.size() + 1);
      joined += '\n';
    }
    joined += text.Bytes(row.Start, row.Length);
    Require(text.RowOf(row.Start + row.Length) == i);
  }
  Require(joined == text.Bytes(0, text.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::uint64_t ceiling = data[1] == 0 ? vcl::LogText::kMostCharacters : data[1];
  vcl::LogText text(ceiling);
  text.SetColumns(data[0] % 100 + 1);
  std::string model;
  std::size_t at = 2;
  while (at + 1 < in.size()) {
    const std::string_view read = in.substr(at + 1, data[at]);
    // A caret in the middle stays on its character or goes to the notice.
    const std::uint64_t droppedBefore = text.Dropped();
    const std::uint64_t caret = text.Size() / 2;
    const std::string onCaret = text.Bytes(caret, 1);
    text.Append(read);
    AppendModel(model, read);
    Require(text.Dropped() >= droppedBefore);
    const std::uint64_t carried = text.Carried(caret, droppedBefore);
    Require(carried <= text.Size());
    Require(carried == 0 || text.Bytes(carried, 1) == onCaret);
    at += 1 + read.size();
  }
  CheckKept(text, model, ceiling);
  CheckRows(text);
  if (at < in.size()) {
    text.SetColumns(data[at] % 100 + 1);
    CheckRows(text);
  }
  return 0;
}
