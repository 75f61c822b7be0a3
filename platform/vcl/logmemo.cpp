// TLogMemo: its members on its view (logview.h), which its widget draws
// (wslogmemo.h).
#include "logmemo.h"

#include "logview.h"
#include "wslogmemo.h"

namespace {

class TLogMemoLines : public TStrings {
 public:
  explicit TLogMemoLines(TLogMemo* memo) : FMemo(memo) {}
  int Add(const AnsiString& s) override {
    // AppendText can leave the last line unfinished, so a break goes in first and s starts a line
    // of its own: Add("c") after "ab" leaves "ab", "c" and an empty last line, and returns 1.
    FMemo->AppendText((FMemo->View().Text().LastLineEmpty() ? "" : "\n") + s + "\n");
    return FMemo->LineCount() - 1;
  }
  void Clear() override { FMemo->Clear(); }
  int Count() const override { return FMemo->LineCount(); }
  AnsiString Strings(int index) const override {
    // LineCount() fits the view to the pane before it counts, so it has to run before RowAt reads
    // any row. An index out of range gives an empty string.
    if (index < 0 || index >= FMemo->LineCount()) return {};
    const vcl::LogText& text = FMemo->View().Text();
    const vcl::LogText::Row row = text.RowAt(index);
    return text.Bytes(row.Start, row.Length);
  }

 private:
  TLogMemo* FMemo;
};

}  // namespace

TLogMemo::TLogMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewLogMemoWidget(this), true),
      FPane(dynamic_cast<vcl::WSLogMemo*>(Widget())),
      FView(std::make_unique<vcl::LogView>(*dynamic_cast<vcl::WSLogView*>(Widget()))),
      FLines(std::make_unique<TLogMemoLines>(this)) {
  // FScrollBars already holds ssNone; the call passes it on to the widget.
  SetScrollBars(ssNone);
}

// The widget leaves its parent while the view it draws still exists: being
// moved can make it fit the view to the pane again.
TLogMemo::~TLogMemo() { SetParent(nullptr); }

AnsiString TLogMemo::Text() const { return FView->Text().Text(); }

void TLogMemo::SetText(const AnsiString& value) {
  Clear();
  AppendText(value);
}

void TLogMemo::Clear() { FView->Clear(); }

void TLogMemo::AppendText(const AnsiString& s) {
  FView->Text().Append(s);
  FView->Appended();
}

int TLogMemo::LineCount() {
  // Rows depend on the width, so the fit comes before the count. An empty text has one row, its
  // empty last line, and gives 0; "abc" and a break have two and give 1.
  FPane->FitToPane();
  const vcl::LogText& text = FView->Text();
  return static_cast<int>(text.RowCount()) - (text.LastLineEmpty() ? 1 : 0);
}

int TLogMemo::TopLine() const { return static_cast<int>(FView->Top()); }

void TLogMemo::ScrollLines(int delta) {
  FPane->FitToPane();
  FView->ScrollTo(FView->Top() + delta);
}

LRESULT TLogMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != EM_LINESCROLL) return TWinControl::WndProc(Msg, wParam, lParam);
  // wParam, the horizontal distance, is ignored: lines wrap at the pane's width.
  ScrollLines(static_cast<int>(lParam));
  return TRUE;
}

void TLogMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  FPane->SetVerticalScrollBar(value == ssVertical || value == ssBoth);
}
