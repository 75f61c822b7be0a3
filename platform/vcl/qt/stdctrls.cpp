// The standard controls' widgets on Qt's: a push button, a line edit, a
// plain-text edit, a check box, a combo box, a label and a group box.
#include "stdctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "ansi.h"
#include "forms.h"
#include "vclqt.h"
#include "win32.h"
#include "wsforms.h"
#include "wsstdctrls.h"

using vcl::FromAnsi;
using vcl::ToAnsi;
using vcl::WidgetOf;

// ---- TButton ----

namespace {

class QtButton : public vcl::QtControl, public vcl::WSButton {
 public:
  explicit QtButton(TButton* button) : QtControl(button, new QPushButton) {
    // The button is also the context of the connection, which therefore ends with the widget.
    QObject::connect(Push(), &QPushButton::clicked, Push(), [button] { button->Click(); });
  }
  std::string Caption() const override { return ToAnsi(Push()->text()); }
  void SetCaption(const std::string& caption) override { Push()->setText(FromAnsi(caption)); }
  void SetDefault(bool isDefault) override { Push()->setDefault(isDefault); }

 private:
  QPushButton* Push() const { return static_cast<QPushButton*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewButtonWidget(TButton* button) { return NewControlWidget<QtButton>(button); }

// ---- TEdit ----

namespace {

class QtEdit : public vcl::QtControl, public vcl::WSEdit {
 public:
  explicit QtEdit(TEdit* edit) : QtControl(edit, new QLineEdit) {}
  std::string Text() const override { return ToAnsi(Line()->text()); }
  void SetText(const std::string& text) override { Line()->setText(FromAnsi(text)); }
  void SetReadOnly(bool readOnly) override { Line()->setReadOnly(readOnly); }

 private:
  QLineEdit* Line() const { return static_cast<QLineEdit*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewEditWidget(TEdit* edit) { return NewControlWidget<QtEdit>(edit); }

// ---- TMemo ----

namespace {

// The character the framework hands to OnKeyPress, or -1 for keys without one.
int KeyChar(const QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return ctrl ? 10 : 13;
  if (e->key() == Qt::Key_Backspace) return 8;
  // Worked out from the key, giving the control codes 1 to 26: Ctrl+C is 3.
  if (ctrl && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return e->key() - Qt::Key_A + 1;
  if (e->text().isEmpty()) return -1;
  // Through unsigned char, so a character from 128 up stays positive and can't be taken for the -1
  // of a key without a character.
  return static_cast<unsigned char>(vcl::CharToAnsi(e->text().front()));
}

// The document's one line break for each CR LF.
QString DocumentText(const std::string& text) {
  QString s = FromAnsi(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

// Qt wraps a run without a break opportunity at word boundaries in time
// quadratic in its length (each display line scans the rest of the run for a
// boundary): a pasted megabyte of one word held the window for a quarter of a
// minute, and as long again at each key. Wrapping anywhere is linear, and a
// run longer than this breaks anywhere either way.
constexpr qsizetype kLongestWrappedWord = 4096;

bool HoldsLongWord(const QString& text) {
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongestWrappedWord) return true;
  }
  return false;
}

class MemoEdit : public QPlainTextEdit {
 public:
  explicit MemoEdit(TMemo* memo) : FMemo(memo) {
    setTabChangesFocus(true);
    // A memo can scroll its last line to the top: keep the range one line short
    // of the line count, whatever the edit computes from its page height.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ExtendScrollRange(); });
    // A change moves the mark back to the block where it starts; LayOut goes on from there.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int) { FLaidOut = std::min(FLaidOut, document()->findBlock(from).blockNumber()); });
  }

  // Lays out the blocks not laid out at the current width, so that the
  // document's line numbers count display lines; costs only the blocks that
  // changed since the last call.
  void LayOut() {
    auto* layout = static_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    // The edit lays its text out again at a new wrap width.
    const int width = lineWrapMode() == NoWrap ? -1 : viewport()->width();
    if (width != FLaidOutWidth) {
      FLaidOutWidth = width;
      FLaidOut = 0;
    }
    // Called for its side effect: asking for the rectangle makes the layout break the block into
    // lines. The lower bound of 0 covers the block number -1 that an invalid block leaves in the
    // mark.
    for (QTextBlock b = document()->findBlockByNumber(std::max(FLaidOut, 0)); b.isValid(); b = b.next())
      layout->blockBoundingRect(b);
    // The mark stays on the last block, so a call without changes visits just that one.
    FLaidOut = document()->blockCount() - 1;
    ExtendScrollRange();
  }

  // Text about to enter: one that holds a long word makes the memo wrap
  // anywhere, until its text is set anew.
  void Entering(const QString& text) {
    if (wordWrapMode() != QTextOption::WrapAnywhere && HoldsLongWord(text)) setWordWrapMode(QTextOption::WrapAnywhere);
  }

  // The text set anew decides how the memo wraps. The old text goes first:
  // a new wrap mode lays out what the document holds.
  void Replace(const QString& text) {
    const auto mode = HoldsLongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode != wordWrapMode()) {
      clear();
      setWordWrapMode(mode);
    }
    setPlainText(text);
  }

  void ExtendScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int last = std::max(document()->lineCount() - 1, 0);
    // Raising the maximum emits rangeChanged and so calls this method again; that second call
    // finds the maximum high enough and stops. With 100 display lines it is 99.
    if (bar->maximum() < last) bar->setMaximum(last);
  }

 protected:
  // Pasting and dropping.
  void insertFromMimeData(const QMimeData* source) override {
    // The word may go on from the cursor's line.
    if (source->hasText()) Entering(textCursor().block().text() + source->text());
    QPlainTextEdit::insertFromMimeData(source);
  }

  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && !FMemo->TakesEnter(e->modifiers() & Qt::ControlModifier)) {
      e->ignore();  // to the form's default button
      return;
    }
    if (const int c = KeyChar(e); c >= 0) {
      char key = static_cast<char>(c);
      FMemo->KeyPress(key);
      if (key == 0) return;
    }
    if (enter) {
      // Every Enter starts a new paragraph, as a line break in the memo's text.
      if (!isReadOnly()) textCursor().insertBlock();
      ensureCursorVisible();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }

 private:
  TMemo* FMemo;
  int FLaidOut = 0;  // blocks before this one are laid out
  // Neither a width nor the -1 for no wrapping, so the first LayOut starts at block 0.
  int FLaidOutWidth = -2;
};

class QtMemo : public vcl::QtControl, public vcl::WSMemo {
 public:
  explicit QtMemo(TMemo* memo) : QtControl(memo, new MemoEdit(memo)) {}

  std::string Text() const override {
    QString s = Edit()->toPlainText();
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToAnsi(s);
  }
  void SetText(const std::string& text) override { Edit()->Replace(DocumentText(text)); }
  void Append(const std::string& text) override {
    const QString shown = DocumentText(text);
    Edit()->Entering(shown);
    QTextCursor cursor(Edit()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
  }
  int DisplayLineCount() override {
    Edit()->LayOut();
    return Edit()->document()->lineCount();
  }
  std::string DisplayLine(int index) override {
    Edit()->LayOut();
    const QTextBlock block = Edit()->document()->findBlockByLineNumber(index);
    const QTextLine line = block.layout()->lineAt(index - block.firstLineNumber());
    return ToAnsi(block.text().mid(line.textStart(), line.textLength()));
  }
  int TopLine() const override { return Edit()->verticalScrollBar()->value(); }
  // Only lines below need laying out: scrolling up costs nothing.
  void ScrollLines(int delta) override {
    if (delta > 0) Edit()->LayOut();
    QScrollBar* bar = Edit()->verticalScrollBar();
    bar->setValue(bar->value() + delta);
  }
  void SetReadOnly(bool readOnly) override {
    Edit()->setReadOnly(readOnly);
    // A read-only pane only grows; an undo history of it would only cost memory.
    Edit()->setUndoRedoEnabled(!readOnly);
    if (readOnly) Edit()->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  void SetLayout(bool wordWrap, TScrollStyle scrollBars) override {
    Edit()->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const bool v = scrollBars == ssVertical || scrollBars == ssBoth;
    const bool h = scrollBars == ssHorizontal || scrollBars == ssBoth;
    Edit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Edit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }

 private:
  MemoEdit* Edit() const { return static_cast<MemoEdit*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewMemoWidget(TMemo* memo) { return NewControlWidget<QtMemo>(memo); }

// ---- TCheckBox ----

namespace {

class QtCheckBox : public vcl::QtControl, public vcl::WSCheckBox {
 public:
  explicit QtCheckBox(TCheckBox* box) : QtControl(box, new QCheckBox) {
    QObject::connect(Box(), &QCheckBox::clicked, Box(), [box] { box->Click(); });
  }
  void SetCaption(const std::string& caption) override { Box()->setText(FromAnsi(caption)); }
  bool Checked() const override { return Box()->isChecked(); }
  void SetChecked(bool checked) override { Box()->setChecked(checked); }

 private:
  QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewCheckBoxWidget(TCheckBox* box) { return NewControlWidget<QtCheckBox>(box); }

// ---- TCustomComboBox ----

namespace {

class ComboWidget : public QComboBox {
 public:
  explicit ComboWidget(TCustomComboBox* combo) : FCombo(combo) {
    setInsertPolicy(QComboBox::NoInsert);
    setEditable(true);
    setMaxVisibleItems(8);
  }
  void showPopup() override {
    FCombo->DropDown();
    QComboBox::showPopup();
  }

 private:
  TCustomComboBox* FCombo;
};

class QtComboBox : public vcl::QtControl, public vcl::WSComboBox {
 public:
  explicit QtComboBox(TCustomComboBox* combo) : QtControl(combo, new ComboWidget(combo)) {
    QObject::connect(Box(), &QComboBox::activated, Box(), [combo] { combo->UserChanged(); });
  }
  int Count() const override { return Box()->count(); }
  std::string Item(int index) const override { return ToAnsi(Box()->itemText(index)); }
  void Add(const std::string& text) override {
    // The box selects the first entry added to it: keep none selected.
    const int index = Box()->currentIndex();
    Box()->addItem(FromAnsi(text));
    Box()->setCurrentIndex(index);
  }
  void Clear() override { Box()->clear(); }
  int Selected() const override { return Box()->currentIndex(); }
  void Select(int index) override { Box()->setCurrentIndex(index); }
  std::string Text() const override { return ToAnsi(Box()->currentText()); }
  void SetEditText(const std::string& text) override { Box()->setEditText(FromAnsi(text)); }
  void SetStyle(TComboBoxStyle style) override { Box()->setEditable(style == csDropDown); }
  void SetDropDownCount(int count) override { Box()->setMaxVisibleItems(count); }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewComboBoxWidget(TCustomComboBox* combo) {
  return NewControlWidget<QtComboBox>(combo);
}

// ---- TLabel ----

namespace {

// A label draws its accelerator only with a buddy, whose focus it is; one
// without shows the marked character underlined in rich text.
QString UnderlinedAccelerator(const vcl::TAcceleratedText& shown) {
  const QString text = FromAnsi(shown.Text);
  const auto at =
      static_cast<qsizetype>(FromAnsi(shown.Text.substr(0, static_cast<std::size_t>(shown.Accelerator))).size());
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1<u>%2</u>%3</span>")
      .arg(text.left(at).toHtmlEscaped(), text.mid(at, 1).toHtmlEscaped(), text.mid(at + 1).toHtmlEscaped());
}

class QtLabel : public vcl::QtControl, public vcl::WSLabel {
 public:
  explicit QtLabel(TLabel* label) : QtControl(label, new QLabel) {
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  void SetCaption(const std::string& caption, vcl::WSControl* target) override {
    QWidget* buddy = target ? static_cast<vcl::QtControl*>(target)->Widget() : nullptr;
    const vcl::TAcceleratedText shown = vcl::ProcessAccelerator(caption);
    const bool rich = !buddy && shown.Accelerator >= 0;
    Label()->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    Label()->setText(buddy ? FromAnsi(caption) : rich ? UnderlinedAccelerator(shown) : FromAnsi(shown.Text));
    Label()->setBuddy(buddy);
  }
  void SetWordWrap(bool wordWrap) override { Label()->setWordWrap(wordWrap); }
  vcl::TTextSize CaptionSize(int width) const override {
    if (Label()->wordWrap()) return {width, Label()->heightForWidth(width)};
    const QSize size = Label()->sizeHint();
    return {size.width(), size.height()};
  }

 private:
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewLabelWidget(TLabel* label) { return NewControlWidget<QtLabel>(label); }

// ---- TGroupBox ----

namespace {

class QtGroupBox : public vcl::QtControl, public vcl::WSGroupBox {
 public:
  explicit QtGroupBox(TGroupBox* box) : QtControl(box, new QGroupBox) {}
  void SetCaption(const std::string& caption) override {
    static_cast<QGroupBox*>(Widget())->setTitle(FromAnsi(caption));
  }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewGroupBoxWidget(TGroupBox* box) { return NewControlWidget<QtGroupBox>(box); }
