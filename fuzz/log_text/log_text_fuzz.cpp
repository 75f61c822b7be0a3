// The receive pane's text store on arbitrary received bytes: its display
// lines hold the text in order, each within the columns, every offset finds
// its display line, and the text reads back with CR LF line breaks.
// Input: the columns, then reads, each a length byte and that many bytes; the
// last byte of the input, when there is one left over, rewraps at new columns.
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

// The text as appended reads: each read up to its NUL, CR LF, a lone CR and
// a lone LF one line break each.
void AppendModel(std::string& model, std::string_view read) {
  read = read.substr(0, read.find('\0'));
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] == '\r' || read[i] == '\n') {
      model += "\r\n";
      if (read[i] == '\r' && i + 1 < read.size() && read[i + 1] == '\n') ++i;
    } else {
      model += read[i];
    }
  }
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
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  vcl::LogText text;
  text.SetColumns(data[0] % 100 + 1);
  std::string model;
  std::size_t at = 1;
  while (at + 1 < in.size()) {
    const std::string_view read = in.substr(at + 1, data[at]);
    text.Append(read);
    AppendModel(model, read);
    at += 1 + read.size();
  }
  Require(text.Text() == model);
  CheckRows(text);
  if (at < in.size()) {
    text.SetColumns(data[at] % 100 + 1);
    CheckRows(text);
  }
  return 0;
}
