/*
 * Puts the standard form controls on top of Qt widgets. Property calls go through a small cast
 * helper to the widget and convert text between ANSI and QString on the way; user actions come
 * back as Qt signals or overridden events and end in the control's own handlers. The memo needs
 * the most care: its line numbers count display lines and hold only once MemoEdit::LayOut has run.
 * The label keeps its caption apart from the widget, because the text shown can differ from it.
 */
#include "stdctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "ansi.h"
#include "forms.h"
#include "vclqt.h"
#include "win32.h"
#include "wsstdctrls.h"

using vcl::FromAnsi;
using vcl::Guarded;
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

std::unique_ptr<vcl::WSControl> vcl::NewButtonWidget(TButton* button) {
  // A widget can't be created before Qt's application object exists.
  EnsureApplication();
  return std::make_unique<QtButton>(button);
}

// ---- TEdit ----

namespace {
// The cast is unchecked and rests on the constructor having created this widget type; the similar
// helpers below do the same.
QLineEdit* EditOf(const TEdit* c) { return static_cast<QLineEdit*>(WidgetOf(c)); }
}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<QLineEdit>(this), true) {}
AnsiString TEdit::Text() const { return ToAnsi(EditOf(this)->text()); }
void TEdit::SetText(const AnsiString& value) { EditOf(this)->setText(FromAnsi(value)); }
bool TEdit::ReadOnly() const { return EditOf(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool value) { EditOf(this)->setReadOnly(value); }

// ---- TMemo ----

namespace {

// One line break in the document for CR LF, a lone CR or a lone LF.
QString DocumentText(const AnsiString& text) {
  QString s = FromAnsi(text);
  // The pairs have to go first. Were a lone CR replaced before them, "a\r\nb" would become
  // "a\n\nb", with an empty line in between.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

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

// The edit behind a TMemo. It remembers how far the text is laid out, offers each key to
// OnKeyPress before acting on it, and lets the last line scroll to the top.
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

  void ExtendScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int last = std::max(document()->lineCount() - 1, 0);
    // Raising the maximum emits rangeChanged and so calls this method again; that second call
    // finds the maximum high enough and stops. With 100 display lines it is 99.
    if (bar->maximum() < last) bar->setMaximum(last);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (enter && !ctrl && !FMemo->WantReturns()) {
      e->ignore();  // to the form's default button
      return;
    }
    const int c = KeyChar(e);
    if (c >= 0 && FMemo->OnKeyPress) {
      char key = static_cast<char>(c);
      // The handler can change the key. Setting it to 0 swallows the keystroke; any other value
      // lets the original event go on.
      Guarded([&] { FMemo->OnKeyPress(FMemo, key); });
      if (key == 0) return;
    }
    // Enter is handled here in full. The read-only test is needed because a text cursor changes
    // the document whatever the widget's read-only state.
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

MemoEdit* MemoOf(const TMemo* c) { return static_cast<MemoEdit*>(WidgetOf(c)); }

// The memo's display lines.
class MemoLines : public vcl::WSItems {
 public:
  explicit MemoLines(TMemo* memo) : FMemo(memo) {}
  void Add(const std::string& s) override {
    QTextDocument* doc = MemoOf(FMemo)->document();
    QString text = DocumentText(s) + QLatin1Char('\n');
    // Each added line ends in a break and leaves an empty last block for the next one. If
    // AppendText left an unfinished line "abc", adding "d" first closes it: "abc\nd\n".
    if (!doc->lastBlock().text().isEmpty()) text.prepend(QLatin1Char('\n'));
    // A cursor of its own leaves the user's caret and selection alone, and also writes to a
    // read-only memo.
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
  }
  void Clear() override { FMemo->Clear(); }
  int Count() const override { return FMemo->LineCount(); }
  std::string Item(int index) const override {
    // Uses the layout as it stands, so LineCount must have run since the last change of text or
    // width. The index has to lie from 0 to Count() - 1; it isn't checked here.
    const QTextBlock block = MemoOf(FMemo)->document()->findBlockByLineNumber(index);
    const QTextLine line = block.layout()->lineAt(index - block.firstLineNumber());
    return ToAnsi(block.text().mid(line.textStart(), line.textLength()));
  }

 private:
  TMemo* FMemo;
};

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewWidget<MemoEdit>(this, this), true),
      FLines(std::make_unique<vcl::TItemStrings>(std::make_unique<MemoLines>(this))) {
  // Qt's own default shows the bars as needed; this turns both off to match FScrollBars.
  SetScrollBars(ssNone);
}

TMemo::~TMemo() = default;

AnsiString TMemo::Text() const {
  QString s = MemoOf(this)->toPlainText();
  // Separators become plain breaks first, so that the next step turns every break into CR LF
  // exactly once.
  s.replace(QChar::LineSeparator, QLatin1Char('\n'));
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ToAnsi(s);
}

void TMemo::SetText(const AnsiString& value) { MemoOf(this)->setPlainText(DocumentText(value)); }

// Adds the text as it is, with no line break of its own, unlike Lines' Add. Afterwards the memo
// shows its first line; a caller who wants the end in sight has to scroll there.
void TMemo::AppendText(const AnsiString& s) {
  MemoEdit* edit = MemoOf(this);
  QTextCursor cursor(edit->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(DocumentText(s));
  edit->verticalScrollBar()->setValue(0);
}

int TMemo::LineCount() {
  MemoEdit* edit = MemoOf(this);
  edit->LayOut();
  const QTextDocument* doc = edit->document();
  // An empty last block is the rest of a final line break and doesn't count: "a\r\nb\r\n" makes
  // three blocks but two lines, and an empty memo has 0.
  return doc->lineCount() - (doc->lastBlock().text().isEmpty() ? 1 : 0);
}

// A plain-text edit scrolls by lines, so the bar's value is the number of the top display line.
int TMemo::TopLine() const { return MemoOf(this)->verticalScrollBar()->value(); }

void TMemo::ScrollLines(int delta) {
  MemoEdit* edit = MemoOf(this);
  edit->LayOut();
  edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->value() + delta);
}

LRESULT TMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != EM_LINESCROLL) return TWinControl::WndProc(Msg, wParam, lParam);
  ScrollLines(static_cast<int>(lParam));
  return TRUE;
}

bool TMemo::ReadOnly() const { return MemoOf(this)->isReadOnly(); }

void TMemo::SetReadOnly(bool value) {
  MemoEdit* edit = MemoOf(this);
  edit->setReadOnly(value);
  // A read-only pane only grows; an undo history of it would only cost memory.
  edit->setUndoRedoEnabled(!value);
  // Has to follow setReadOnly, which sets the interaction flags itself and leaves out selecting by
  // keyboard.
  if (value) edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::SetWordWrap(bool value) {
  FWordWrap = value;
  MemoOf(this)->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  MemoEdit* edit = MemoOf(this);
  const bool v = value == ssVertical || value == ssBoth;
  const bool h = value == ssHorizontal || value == ssBoth;
  // A bar is either always there or never, so growing text can't make one appear and change the
  // wrap width.
  edit->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- TCheckBox ----

namespace {
QCheckBox* CheckOf(const TCheckBox* c) { return static_cast<QCheckBox*>(WidgetOf(c)); }
}  // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<QCheckBox>(this), true) {
  // toggled also comes from SetChecked, so code that changes the state fires OnClick as well;
  // setting the same state again fires nothing.
  QObject::connect(CheckOf(this), &QCheckBox::toggled, CheckOf(this), [this] { vcl::Fire(OnClick, this); });
}

AnsiString TCheckBox::Caption() const { return ToAnsi(CheckOf(this)->text()); }
void TCheckBox::SetCaption(const AnsiString& value) { CheckOf(this)->setText(FromAnsi(value)); }
bool TCheckBox::Checked() const { return CheckOf(this)->isChecked(); }
void TCheckBox::SetChecked(bool value) { CheckOf(this)->setChecked(value); }

// ---- TCustomComboBox ----

namespace {

class ComboWidget : public QComboBox {
 public:
  // Otherwise Enter in the editable box would add the typed text to the list.
  explicit ComboWidget(TCustomComboBox* combo) : FCombo(combo) { setInsertPolicy(QComboBox::NoInsert); }
  void showPopup() override {
    // Fired before the list opens, so a handler can still fill it.
    vcl::Fire(FCombo->OnDropDown, FCombo);
    QComboBox::showPopup();
  }

 private:
  TCustomComboBox* FCombo;
};

QComboBox* ComboOf(const TCustomComboBox* c) { return static_cast<QComboBox*>(WidgetOf(c)); }

class ComboItems : public vcl::WSItems {
 public:
  explicit ComboItems(QComboBox* box) : FBox(box) {}
  void Add(const std::string& s) override {
    // The box selects the first entry added to it: keep none selected.
    const int index = FBox->currentIndex();
    FBox->addItem(FromAnsi(s));
    // In an empty box the index is -1, the first addItem makes it 0, and this puts -1 back.
    FBox->setCurrentIndex(index);
  }
  void Clear() override { FBox->clear(); }
  int Count() const override { return FBox->count(); }
  std::string Item(int index) const override { return ToAnsi(FBox->itemText(index)); }

 private:
  QComboBox* FBox;
};

}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewWidget<ComboWidget>(this, this), true),
      FItems(std::make_unique<vcl::TItemStrings>(std::make_unique<ComboItems>(ComboOf(this)))) {
  QComboBox* box = ComboOf(this);
  SetStyle(csDropDown);
  SetDropDownCount(8);
  // activated comes only from a choice by the user, so SetItemIndex and Add don't fire OnChange.
  QObject::connect(box, &QComboBox::activated, box, [this] { Guarded([this] { Change(); }); });
}

TCustomComboBox::~TCustomComboBox() = default;

int TCustomComboBox::ItemIndex() const { return ComboOf(this)->currentIndex(); }
void TCustomComboBox::SetItemIndex(int value) { ComboOf(this)->setCurrentIndex(value); }
AnsiString TCustomComboBox::Text() const { return ToAnsi(ComboOf(this)->currentText()); }

void TCustomComboBox::SetText(const AnsiString& value) {
  QComboBox* box = ComboOf(this);
  // An editable box takes any text. A fixed list can only select an entry it has; text that isn't
  // found leaves the selection as it was.
  if (FStyle == csDropDown)
    box->setEditText(FromAnsi(value));
  else if (const int index = box->findText(FromAnsi(value)); index >= 0)
    box->setCurrentIndex(index);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  FStyle = value;
  ComboOf(this)->setEditable(value == csDropDown);
}

int TCustomComboBox::DropDownCount() const { return ComboOf(this)->maxVisibleItems(); }
void TCustomComboBox::SetDropDownCount(int value) { ComboOf(this)->setMaxVisibleItems(value); }

void TCustomComboBox::Change() { vcl::Fire(OnChange, this); }

// ---- TLabel ----

namespace {

QLabel* LabelOf(const TLabel* c) { return static_cast<QLabel*>(WidgetOf(c)); }

// Without a control to focus the accelerator has no use: "&&" shows "&" and a
// single "&" nothing.
QString WithoutAccelerator(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // The ++i steps over the "&" and tests for the end at once: "R&&D" keeps the second one and
    // gives "R&D", while the last one in "&File&" has nothing after it and is dropped, giving
    // "File".
    if (caption[i] == QLatin1Char('&') && ++i == caption.size()) break;
    out += caption[i];
  }
  return out;
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, vcl::NewWidget<QLabel>(this)) {
  // Qt would otherwise guess the format and could read a caption with tags as rich text.
  LabelOf(this)->setTextFormat(Qt::PlainText);
  LabelOf(this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const AnsiString& value) {
  FCaption = value;
  ShowCaption();
}

void TLabel::ShowCaption() {
  const QString caption = FromAnsi(FCaption);
  // With a control to focus, the raw caption goes to Qt, which underlines the accelerator itself.
  // FCaption keeps the ampersands, so either form can be made again when the focus control
  // changes.
  LabelOf(this)->setText(FFocusControl ? caption : WithoutAccelerator(caption));
  AdjustSize();
}

void TLabel::SetFocusControl(TWinControl* value) {
  // Set before ShowCaption, which chooses the form of the text by it.
  FFocusControl = value;
  LabelOf(this)->setBuddy(value ? WidgetOf(value) : nullptr);
  ShowCaption();
}

bool TLabel::WordWrap() const { return LabelOf(this)->wordWrap(); }

void TLabel::SetWordWrap(bool value) {
  LabelOf(this)->setWordWrap(value);
  AdjustSize();
}

void TLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // With auto-size on, the height passed in is replaced at once, and the width too unless the
  // label wraps.
  AdjustSize();
}

// Fits the label to its text: a wrapping label keeps its width and takes the height that needs,
// any other takes both from the size hint. It resizes the widget directly, because SetBounds calls
// this method and the two would never end.
void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  QLabel* label = LabelOf(this);
  if (label->wordWrap())
    label->resize(label->width(), label->heightForWidth(label->width()));
  else
    label->resize(label->sizeHint());
}

// ---- TGroupBox ----

namespace {
QGroupBox* GroupOf(const TGroupBox* c) { return static_cast<QGroupBox*>(WidgetOf(c)); }
}  // namespace

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<QGroupBox>(this), false) {}
AnsiString TGroupBox::Caption() const { return ToAnsi(GroupOf(this)->title()); }
void TGroupBox::SetCaption(const AnsiString& value) { GroupOf(this)->setTitle(FromAnsi(value)); }
