// TLogMemo: its members on the view its widget holds (wslogmemo.h).
#include "logmemo.h"

#include "logview.h"
#include "wslogmemo.h"

namespace {

// Presents the memo's display lines as a TStrings. It keeps no text of its own and owns neither
// pointer; the memo owns it in turn.
class TLogMemoLines : public TStrings {
 public:
  TLogMemoLines(TLogMemo* memo, vcl::WSLogMemo* pane) : FMemo(memo), FPane(pane) {}
  int Add(const AnsiString& s) override {
    // An unfinished last line is ended first: adding "c" to "ab" gives "ab\nc\n", and the index
    // returned is 1.
    FMemo->AppendText((FPane->View().Text().LastLineEmpty() ? "" : "\n") + s + "\n");
    return FMemo->LineCount() - 1;
  }
  void Clear() override { FMemo->Clear(); }
  int Count() const override { return FMemo->LineCount(); }
  AnsiString Strings(int index) const override {
    // LineCount also fits the wrapping to the pane, so RowAt below works on the current width.
    if (index < 0 || index >= FMemo->LineCount()) return {};
    const vcl::LogText& text = FPane->View().Text();
    const vcl::LogText::Row row = text.RowAt(index);
    return text.Bytes(row.Start, row.Length);
  }

 private:
  TLogMemo* FMemo;
  vcl::WSLogMemo* FPane;
};

}  // namespace

TLogMemo::TLogMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewLogMemoWidget(this), true),
      FPane(dynamic_cast<vcl::WSLogMemo*>(Widget())),
      FLines(std::make_unique<TLogMemoLines>(this, FPane)) {
  SetScrollBars(ssNone);
}

TLogMemo::~TLogMemo() = default;

AnsiString TLogMemo::Text() const { return FPane->View().Text().Text(); }

void TLogMemo::SetText(const AnsiString& value) {
  Clear();
  AppendText(value);
}

void TLogMemo::Clear() { FPane->View().Clear(); }

void TLogMemo::AppendText(const AnsiString& s) {
  FPane->View().Text().Append(s);
  // The view is told after the text has grown, so it sees the new rows.
  FPane->View().Appended();
}

int TLogMemo::LineCount() {
  FPane->FitToPane();
  const vcl::LogText& text = FPane->View().Text();
  // Text ending in a line break has an empty last row, which is not counted; an empty memo
  // therefore has 0 lines.
  return static_cast<int>(text.RowCount()) - (text.LastLineEmpty() ? 1 : 0);
}

int TLogMemo::TopLine() const { return static_cast<int>(FPane->View().Top()); }

void TLogMemo::ScrollLines(int delta) {
  FPane->FitToPane();
  FPane->View().ScrollTo(FPane->View().Top() + delta);
}

LRESULT TLogMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != EM_LINESCROLL) return TWinControl::WndProc(Msg, wParam, lParam);
  // EM_LINESCROLL carries the vertical distance in lParam; the horizontal one in wParam is
  // ignored, as lines are wrapped.
  ScrollLines(static_cast<int>(lParam));
  return TRUE;
}

void TLogMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  FPane->SetVerticalScrollBar(value == ssVertical || value == ssBoth);
}
