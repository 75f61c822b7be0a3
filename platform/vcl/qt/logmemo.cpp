#include "logmemo.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ansi.h"
#include "logtext.h"
#include "vclqt.h"

using vcl::WidgetOf;

namespace {

// Space between the frame and the text, as a plain-text edit leaves.
constexpr int kMargin = 4;

QString Decode(const std::string& bytes) {
  QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    s[static_cast<qsizetype>(i)] = vcl::AnsiToChar(static_cast<unsigned char>(bytes[i]));
  return s;
}

class LogView : public QAbstractScrollArea {
 public:
  LogView() {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    Measure();
  }

  vcl::LogText& Text() { return FText; }
  const vcl::LogText& Text() const { return FText; }

  // Rewraps when the width in characters changed, keeping the top line's
  // text at the top.
  void FitColumns() {
    const int columns = std::max(1, static_cast<int>((viewport()->width() - 2 * kMargin) / FCharWidth));
    if (columns == FText.Columns()) return;
    const std::uint64_t topStart = FText.RowAt(Top()).Start;
    FText.SetColumns(columns);
    UpdateRange();
    verticalScrollBar()->setValue(static_cast<int>(FText.RowOf(topStart)));
  }

  // The last display line can reach the top.
  void UpdateRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, VisibleRows()));
    bar->setRange(0, static_cast<int>(FText.RowCount() - 1));
    viewport()->update();
  }

  void Appended() {
    UpdateRange();
    verticalScrollBar()->setValue(0);
  }

  void Cleared() {
    FText.Clear();
    FAnchor = FCaret = 0;
    Appended();
  }

  int Top() const { return verticalScrollBar()->value(); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    FitColumns();
    UpdateRange();
  }

  void changeEvent(QEvent* e) override {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
      Measure();
      FitColumns();
      UpdateRange();
    }
  }

  void paintEvent(QPaintEvent*) override {
    FitColumns();
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& pal = palette();
    const auto [selStart, selEnd] = std::minmax(FAnchor, FCaret);
    const std::int64_t rows = FText.RowCount();
    for (int r = 0; r <= VisibleRows() && Top() + r < rows; ++r) {
      const vcl::LogText::Row row = FText.RowAt(Top() + r);
      const qreal y = kMargin + r * FLineHeight;
      const QString line = Decode(FText.Bytes(row.Start, row.Length));
      painter.setPen(pal.color(QPalette::Text));
      painter.drawText(QPointF(kMargin, y + FAscent), line);
      // The selected part, the line break included when it is selected.
      const std::uint64_t end = row.Start + row.Length;
      const bool breakSelected = selStart <= end && selEnd > end && FText.Bytes(end, 1) == "\n";
      const std::uint64_t from = std::clamp(selStart, row.Start, end);
      const std::uint64_t to = std::clamp(selEnd, row.Start, end);
      if (from < to || breakSelected) {
        const auto first = static_cast<qsizetype>(from - row.Start);
        const qsizetype count = static_cast<qsizetype>(to - from) + (breakSelected ? 1 : 0);
        painter.fillRect(QRectF(kMargin + first * FCharWidth, y, count * FCharWidth, FLineHeight),
                         pal.color(QPalette::Highlight));
        painter.setPen(pal.color(QPalette::HighlightedText));
        painter.drawText(QPointF(kMargin + first * FCharWidth, y + FAscent), line.mid(first, count));
      }
    }
    if (hasFocus()) {
      const std::int64_t caretRow = FText.RowOf(FCaret) - Top();
      if (caretRow >= 0 && caretRow <= VisibleRows()) {
        const qreal x = kMargin + static_cast<qreal>(FCaret - FText.RowAt(Top() + caretRow).Start) * FCharWidth;
        const qreal y = kMargin + caretRow * FLineHeight;
        painter.fillRect(QRectF(x, y, 1, FLineHeight), pal.color(QPalette::Text));
      }
    }
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    MoveCaret(OffsetAt(e->position()), e->modifiers() & Qt::ShiftModifier);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Dragging past an edge scrolls.
    if (e->position().y() < 0) verticalScrollBar()->setValue(Top() - 1);
    if (e->position().y() > viewport()->height()) verticalScrollBar()->setValue(Top() + 1);
    MoveCaret(OffsetAt(e->position()), true);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (e == QKeySequence::Copy) return Copy();
    if (e == QKeySequence::SelectAll) return SelectAll();
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const std::int64_t row = FText.RowOf(FCaret);
    const vcl::LogText::Row current = FText.RowAt(row);
    switch (e->key()) {
      case Qt::Key_Left: return MoveCaret(FCaret - (FCaret > 0 ? 1 : 0), extend);
      case Qt::Key_Right: return MoveCaret(std::min(FCaret + 1, FText.Size()), extend);
      case Qt::Key_Up: return MoveCaret(OffsetInRow(row - 1, FCaret - current.Start), extend);
      case Qt::Key_Down: return MoveCaret(OffsetInRow(row + 1, FCaret - current.Start), extend);
      case Qt::Key_PageUp: return MoveCaret(OffsetInRow(row - VisibleRows(), FCaret - current.Start), extend);
      case Qt::Key_PageDown: return MoveCaret(OffsetInRow(row + VisibleRows(), FCaret - current.Start), extend);
      case Qt::Key_Home: return MoveCaret(ctrl ? 0 : current.Start, extend);
      case Qt::Key_End: return MoveCaret(ctrl ? FText.Size() : current.Start + current.Length, extend);
      default: e->ignore();  // Enter to the form's default button, the rest to the form
    }
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu menu(this);
    QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + QLatin1Char('\t') +
                                   QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copy->setEnabled(FAnchor != FCaret);
    connect(copy, &QAction::triggered, this, [this] { Copy(); });
    menu.addSeparator();
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") + QLatin1Char('\t') +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    all->setEnabled(FText.Size() > 0);
    connect(all, &QAction::triggered, this, [this] { SelectAll(); });
    menu.exec(e->globalPos());
  }

 private:
  void Measure() {
    const QFontMetricsF metrics(font());
    FCharWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    FLineHeight = std::max<qreal>(1, std::ceil(metrics.lineSpacing()));
    FAscent = metrics.ascent();
  }

  int VisibleRows() const { return static_cast<int>((viewport()->height() - kMargin) / FLineHeight); }

  std::uint64_t OffsetInRow(std::int64_t row, std::uint64_t column) const {
    const vcl::LogText::Row r = FText.RowAt(std::clamp<std::int64_t>(row, 0, FText.RowCount() - 1));
    return r.Start + std::min(column, r.Length);
  }

  std::uint64_t OffsetAt(QPointF point) const {
    const auto row = Top() + static_cast<std::int64_t>(std::floor((point.y() - kMargin) / FLineHeight));
    const double column = std::max(0.0, std::round((point.x() - kMargin) / FCharWidth));
    return OffsetInRow(row, static_cast<std::uint64_t>(column));
  }

  // Moves the caret, extending the selection or not, and scrolls it into view.
  void MoveCaret(std::uint64_t offset, bool extend) {
    FCaret = offset;
    if (!extend) FAnchor = offset;
    const std::int64_t row = FText.RowOf(FCaret);
    if (row < Top())
      verticalScrollBar()->setValue(static_cast<int>(row));
    else if (row >= Top() + VisibleRows())
      verticalScrollBar()->setValue(static_cast<int>(row - VisibleRows() + 1));
    viewport()->update();
  }

  void SelectAll() {
    FAnchor = 0;
    FCaret = FText.Size();
    viewport()->update();
  }

  void Copy() const {
    if (FAnchor == FCaret) return;
    const auto [from, to] = std::minmax(FAnchor, FCaret);
    QGuiApplication::clipboard()->setText(Decode(FText.Bytes(from, to - from)));
  }

  vcl::LogText FText;
  std::uint64_t FAnchor = 0;  // where the selection began
  std::uint64_t FCaret = 0;   // where it ends, the caret
  qreal FCharWidth = 8;
  qreal FLineHeight = 16;
  qreal FAscent = 12;
};

LogView* ViewOf(const TLogMemo* c) { return static_cast<LogView*>(WidgetOf(c)); }

class TLogMemoLines : public TStrings {
 public:
  explicit TLogMemoLines(TLogMemo* memo) : FMemo(memo) {}
  int Add(const AnsiString& s) override {
    FMemo->AppendText((ViewOf(FMemo)->Text().LastLineEmpty() ? "" : "\n") + s + "\n");
    return FMemo->LineCount() - 1;
  }
  void Clear() override { FMemo->Clear(); }
  int Count() const override { return FMemo->LineCount(); }
  AnsiString Strings(int index) const override {
    if (index < 0 || index >= FMemo->LineCount()) return {};
    const vcl::LogText::Row row = ViewOf(FMemo)->Text().RowAt(index);
    return ViewOf(FMemo)->Text().Bytes(row.Start, row.Length);
  }

 private:
  TLogMemo* FMemo;
};

}  // namespace

TLogMemo::TLogMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewWidget<LogView>(), true), FLines(std::make_unique<TLogMemoLines>(this)) {
  SetScrollBars(ssNone);
}

TLogMemo::~TLogMemo() = default;

AnsiString TLogMemo::Text() const { return ViewOf(this)->Text().Text(); }

void TLogMemo::SetText(const AnsiString& value) {
  Clear();
  AppendText(value);
}

void TLogMemo::Clear() { ViewOf(this)->Cleared(); }

void TLogMemo::AppendText(const AnsiString& s) {
  ViewOf(this)->Text().Append(s);
  ViewOf(this)->Appended();
}

int TLogMemo::LineCount() {
  LogView* view = ViewOf(this);
  view->FitColumns();
  return static_cast<int>(view->Text().RowCount()) - (view->Text().LastLineEmpty() ? 1 : 0);
}

int TLogMemo::TopLine() const { return ViewOf(this)->Top(); }

void TLogMemo::ScrollLines(int delta) {
  LogView* view = ViewOf(this);
  view->FitColumns();
  view->verticalScrollBar()->setValue(view->Top() + delta);
}

LRESULT TLogMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != EM_LINESCROLL) return TWinControl::WndProc(Msg, wParam, lParam);
  ScrollLines(static_cast<int>(lParam));
  return TRUE;
}

void TLogMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  const bool v = value == ssVertical || value == ssBoth;
  ViewOf(this)->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
