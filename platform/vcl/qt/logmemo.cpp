/*
 * Draws a log as rows of equal character cells and turns mouse, keyboard and scroll bar input into
 * calls on a vcl::LogView, which supplies the text, caret, selection and top line. The view
 * answers through the WSLogView overrides, which move the scroll bar, ask for repaints and fill
 * the clipboard. The cell size is measured from the font first; fitting, painting and hit testing
 * then all convert between cells and pixels with it. The control class at the end passes the
 * memo's calls on to the widget.
 */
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
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "ansi.h"
#include "logview.h"
#include "vclqt.h"
#include "wslogmemo.h"

namespace {

// Space between the frame and the text, as a plain-text edit leaves.
constexpr int kMargin = 4;

// Makes exactly one QChar of each byte, so byte offsets and counts from the view also index the
// decoded string; paintEvent relies on this to cut out the selected part.
QString Decode(const std::string& bytes) {
  QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    s[static_cast<qsizetype>(i)] = vcl::AnsiToChar(static_cast<unsigned char>(bytes[i]));
  return s;
}

class LogWidget : public QAbstractScrollArea, public vcl::WSLogView {
 public:
  LogWidget() : FView(*this) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    // Carries moves made at the bar to the view. ScrollChanged blocks this signal for its own
    // writes, so the view's moves don't come back to it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { FView.ScrollTo(value); });
    Measure();
  }

  vcl::LogView& View() { return FView; }

  // The characters that fit the pane's width, the lines its height.
  void FitColumns() {
    // Part columns are dropped: a viewport 648 wide with cells of 8 gives (648 - 8) / 8 = 80.
    FView.FitColumns(static_cast<int>((viewport()->width() - 2 * kMargin) / FCharWidth));
    FView.SetVisibleRows(VisibleRows());
  }

  // The scroll bar shows the view's top line; the last line can reach the top.
  void ScrollChanged() override {
    QScrollBar* bar = verticalScrollBar();
    // The view has the top line already; the bar only shows it.
    const QSignalBlocker quiet(bar);
    bar->setPageStep(FView.VisibleRows());
    // Set before the value, which Qt clamps to the current range: an old, shorter range would hold
    // back the new top line. 100 rows give 0 to 99; with no rows the maximum of -1 is below the
    // minimum, and Qt leaves 0 as the only value.
    bar->setRange(0, static_cast<int>(FView.Text().RowCount() - 1));
    bar->setValue(static_cast<int>(FView.Top()));
    // With its signals blocked the bar doesn't tell the scroll area of the move, so the repaint is
    // requested here.
    viewport()->update();
  }
  void Invalidate() override { viewport()->update(); }
  void CopyToClipboard(const std::string& bytes) override { QGuiApplication::clipboard()->setText(Decode(bytes)); }
  void SelectionChanged(const std::string& bytes) override {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only some platforms, such as X11, have a separate clipboard for selected text; on the others
    // nothing is decoded.
    if (clipboard->supportsSelection()) clipboard->setText(Decode(bytes), QClipboard::Selection);
  }

  int Top() const { return static_cast<int>(FView.Top()); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    FitColumns();
  }

  void changeEvent(QEvent* e) override {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
      // Must come before FitColumns, which divides by the new cell size.
      Measure();
      FitColumns();
    }
  }

  void paintEvent(QPaintEvent*) override {
    FitColumns();
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& pal = palette();
    const vcl::LogText& text = FView.Text();
    const std::int64_t rows = text.RowCount();
    // Goes one row past the whole ones to fill a cut-off strip at the bottom: at height 110 and
    // line height 16, six rows fit and the seventh starts at y = 100.
    for (int r = 0; r <= VisibleRows() && Top() + r < rows; ++r) {
      const vcl::LogText::Row row = text.RowAt(Top() + r);
      const qreal y = kMargin + r * FLineHeight;
      const QString line = Decode(text.Bytes(row.Start, row.Length));
      // The notice is ours, not received: it shows so.
      painter.setPen(pal.color(Top() + r < text.NoticeRows() ? QPalette::PlaceholderText : QPalette::Text));
      painter.drawText(QPointF(kMargin, y + FAscent), line);
      const vcl::LogView::TCells selected = FView.SelectedCells(Top() + r);
      if (selected.Count > 0) {
        const auto first = static_cast<qsizetype>(selected.First);
        const auto count = static_cast<qsizetype>(selected.Count);
        // Covers the plain text already drawn, then the selected characters are drawn again on
        // top. With cells of 8, First 3 and Count 5 fill 40 pixels from x = 28.
        painter.fillRect(QRectF(kMargin + first * FCharWidth, y, count * FCharWidth, FLineHeight),
                         pal.color(QPalette::Highlight));
        painter.setPen(pal.color(QPalette::HighlightedText));
        painter.drawText(QPointF(kMargin + first * FCharWidth, y + FAscent), line.mid(first, count));
      }
    }
    if (hasFocus()) {
      const std::int64_t caretRow = text.RowOf(FView.Caret()) - Top();
      if (caretRow >= 0 && caretRow <= VisibleRows()) {
        const qreal x = kMargin + static_cast<qreal>(FView.Caret() - text.RowAt(Top() + caretRow).Start) * FCharWidth;
        const qreal y = kMargin + caretRow * FLineHeight;
        painter.fillRect(QRectF(x, y, 1, FLineHeight), pal.color(QPalette::Text));
      }
    }
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    FView.MoveCaret(OffsetAt(e->position()), e->modifiers() & Qt::ShiftModifier);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    // A move event names no button of its own, so the held buttons are tested.
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Dragging past an edge scrolls.
    if (e->position().y() < 0) FView.ScrollTo(Top() - 1);
    if (e->position().y() > viewport()->height()) FView.ScrollTo(Top() + 1);
    // OffsetAt counts from Top(), so any scrolling comes first. The flag is the one a press with
    // Shift passes.
    FView.MoveCaret(OffsetAt(e->position()), true);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (e == QKeySequence::Copy) return FView.Copy();
    if (e == QKeySequence::SelectAll) return FView.SelectAll();
    static constexpr std::pair<int, vcl::TLogKey> kKeys[] = {
        {Qt::Key_Left, vcl::TLogKey::Left},     {Qt::Key_Right, vcl::TLogKey::Right},
        {Qt::Key_Up, vcl::TLogKey::Up},         {Qt::Key_Down, vcl::TLogKey::Down},
        {Qt::Key_PageUp, vcl::TLogKey::PageUp}, {Qt::Key_PageDown, vcl::TLogKey::PageDown},
        {Qt::Key_Home, vcl::TLogKey::Home},     {Qt::Key_End, vcl::TLogKey::End}};
    for (const auto& [qtKey, key] : kKeys)
      if (e->key() == qtKey)
        return FView.KeyDown(key, e->modifiers() & Qt::ShiftModifier, e->modifiers() & Qt::ControlModifier);
    e->ignore();  // Enter to the form's default button, the rest to the form
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu menu(this);
    // Borrows the translation context of Qt's own text widgets; a menu shows what follows the tab
    // as the shortcut.
    QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy") + QLatin1Char('\t') +
                                   QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    copy->setEnabled(FView.HasSelection());
    connect(copy, &QAction::triggered, this, [this] { FView.Copy(); });
    menu.addSeparator();
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") + QLatin1Char('\t') +
                                  QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
    all->setEnabled(FView.Text().Size() > 0);
    connect(all, &QAction::triggered, this, [this] { FView.SelectAll(); });
    // Blocks until the menu closes, so the local menu and its actions last through the choice.
    menu.exec(e->globalPos());
  }

 private:
  void Measure() {
    const QFontMetricsF metrics(font());
    // One digit's width stands for every character, which suits a fixed-width font. The minimum of
    // 1 keeps the divisions by it valid.
    FCharWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    FLineHeight = std::max<qreal>(1, std::ceil(metrics.lineSpacing()));
    FAscent = metrics.ascent();
  }

  int VisibleRows() const { return std::max(1, static_cast<int>((viewport()->height() - kMargin) / FLineHeight)); }

  std::uint64_t OffsetAt(QPointF point) const {
    // Rounds down, not toward zero: with Top() 10 and line height 16, y = 0 gives -0.25 and so row
    // 9, where a plain cast would give 10.
    const auto row = Top() + static_cast<std::int64_t>(std::floor((point.y() - kMargin) / FLineHeight));
    // Picks the nearest gap between characters: 17 pixels into the text with cells of 8 is column
    // 2, 21 is column 3. Points left of the text count as column 0, which also keeps the unsigned
    // cast in range.
    const double column = std::max(0.0, std::round((point.x() - kMargin) / FCharWidth));
    return FView.OffsetInRow(row, static_cast<std::uint64_t>(column));
  }

  vcl::LogView FView;
  qreal FCharWidth = 8;
  qreal FLineHeight = 16;
  qreal FAscent = 12;
};

// The memo's control: its widget is the LogWidget.
class QtLogMemo : public vcl::QtControl, public vcl::WSLogMemo {
 public:
  explicit QtLogMemo(TLogMemo* memo) : QtControl(memo, new LogWidget) {}
  vcl::LogView& View() override { return Log()->View(); }
  void FitToPane() override { Log()->FitColumns(); }
  void SetVerticalScrollBar(bool shown) override {
    Log()->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }

 private:
  LogWidget* Log() const { return static_cast<LogWidget*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewLogMemoWidget(TLogMemo* memo) {
  // Qt needs its application object before any widget is constructed.
  EnsureApplication();
  return std::make_unique<QtLogMemo>(memo);
}
