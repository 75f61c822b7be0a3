/*
 * Checks forms as a user meets them: shown modally, clicked, typed into, closed and destroyed.
 * ShowModal and Run block until the form closes, so each test first hands Later an action that
 * runs inside that loop, checks the open form and closes it; the result is checked once the call
 * returns. The dialog class counts its own events, and its counters add up over repeated showings
 * of one form.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "extctrls.h"
#include "forms.h"
#include "menus.h"
#include "stdctrls.h"
#include "vcl_test_support.h"

namespace {

// A dialog with its description applied in the constructor, as units write them.
class TDialogForm : public TForm {
 public:
  // The counters get their zeros before this body runs, so the increment made by DoCreate at its
  // end survives. DoCreate has to follow the assignment of OnCreate, or creates would stay 0.
  explicit TDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Einstellungen");
    SetBorderStyle(bsDialog);
    SetClientWidth(256);
    SetClientHeight(120);
    SetPosition(poScreenCenter);
    ButtonOk = new TButton(this);
    ButtonOk->SetParent(this);
    ButtonOk->SetBounds(40, 80, 75, 25);
    ButtonOk->SetCaption("&Ok");
    ButtonOk->SetModalResult(mrOk);
    ButtonOk->OnClick = [this](TObject*) { ++okClicks; };
    ButtonAbort = new TButton(this);
    ButtonAbort->SetParent(this);
    ButtonAbort->SetBounds(144, 80, 75, 25);
    ButtonAbort->SetCaption("&Abbrechen");
    ButtonAbort->SetModalResult(mrCancel);
    OnCreate = [this](TObject*) { ++creates; };
    OnShow = [this](TObject*) { ++shows; };
    DoCreate();
  }
  TButton* ButtonOk;
  TButton* ButtonAbort;
  int creates = 0, shows = 0, okClicks = 0;
};

TEST(Form, ModalResultComesFromTheButtonOrTheCloseBox) {
  TDialogForm form(nullptr);
  EXPECT_EQ(form.creates, 1);
  EXPECT_EQ(form.ClientWidth(), 256);
  EXPECT_EQ(form.ClientHeight(), 120);
  const struct {
    const char* how;
    std::function<void()> act;
    TModalResult result;
  } cases[] = {
      {"Ok button", [&] { QTest::mouseClick(W(form.ButtonOk), Qt::LeftButton); }, mrOk},
      {"Abbrechen button", [&] { QTest::mouseClick(W(form.ButtonAbort), Qt::LeftButton); }, mrCancel},
      {"close box", [&] { W(&form)->windowHandle()->close(); }, mrCancel},
  };
  // One form serves all three cases, so OnShow must have fired 1, 2 and then 3 times.
  int shows = 0;
  for (const auto& c : cases) {
    // Capturing c by reference holds because ShowModal runs the action before this iteration ends.
    Later([&] {
      ASSERT_TRUE(form.Visible()) << c.how;
      EXPECT_TRUE(W(&form)->isModal());
      c.act();
    });
    EXPECT_EQ(form.ShowModal(), c.result) << c.how;
    EXPECT_EQ(form.shows, ++shows);
    EXPECT_FALSE(form.Visible());
  }
  // Only the first case clicks Ok; the handler runs in addition to the button's modal result.
  EXPECT_EQ(form.okClicks, 1);
}

TEST(Form, ScreenCenterPlacesOnlyTheFirstShowingAndDialogsKeepTheirSize) {
  TDialogForm form(nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Later([&] {
    // One pixel of slack absorbs the integer rounding of the two centers.
    EXPECT_LE(std::abs(W(&form)->geometry().center().x() - screen.center().x()), 1);
    EXPECT_EQ(W(&form)->minimumSize(), W(&form)->maximumSize());
    EXPECT_FALSE(W(&form)->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Moves the form away from the center, so the second showing reveals whether it is centered
    // again.
    form.SetLeft(10);
    form.SetTop(20);
    form.Close();
  });
  form.ShowModal();
  Later([&] {
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Top(), 20);
    form.Close();
  });
  form.ShowModal();
}

TEST(Form, EnterPressesTheDefaultButtonEscapeTheCancelButton) {
  TDialogForm form(nullptr);
  form.ButtonOk->SetDefault(true);
  form.ButtonAbort->SetCancel(true);
  TEdit* edit = new TEdit(&form);
  edit->SetParent(&form);
  // With the focus in the edit, neither button receives the key directly; it has to reach them
  // through their default and cancel roles.
  form.SetActiveControl(edit);
  for (auto [key, result] : {std::pair{Qt::Key_Return, mrOk}, std::pair{Qt::Key_Escape, mrCancel}}) {
    Later([&, key] { QTest::keyClick(W(edit), key); });
    EXPECT_EQ(form.ShowModal(), result);
  }
}

TEST(Form, CreateFormMakesTheMainFormThatRunShowsUntilItIsClosed) {
  TDialogForm* Form1 = nullptr;
  Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Form1->Owner(), Application);
  Later([&] {
    EXPECT_EQ(Form1->shows, 1);
    Form1->Close();
  });
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(Form1->Visible());
  delete Form1;
  EXPECT_EQ(Application->MainForm(), nullptr);
  // A form left to the application is freed with it, before Qt goes.
  TDialogForm* FormAbout = nullptr;
  Application->CreateForm(FormAbout);
}

// Counts its destructions, to see that each control goes exactly once.
int gDestroyed = 0;
class TCountedPanel : public TPanel {
 public:
  using TPanel::TPanel;
  ~TCountedPanel() override { ++gDestroyed; }
};

TEST(Form, DestroyingTheFormDestroysEachControlOnce) {
  for (bool childFirst : {false, true}) {
    // The counter is global, so each round starts it afresh.
    gDestroyed = 0;
    auto* form = new TForm(nullptr);
    auto* outer = new TCountedPanel(form);
    outer->SetParent(form);
    auto* inner = new TCountedPanel(form);
    inner->SetParent(outer);
    auto* button = new TButton(form);
    button->SetParent(inner);
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("&Datei");
    menu->Items()->Add(item);
    auto* sub = new TMenuItem(form);
    item->Add(sub);
    form->SetMenu(menu);
    new TTimer(form);
    new TLabel(form);
    // A container created after its child, so the owner frees the container first.
    auto* late = new TCountedPanel(form);
    late->SetParent(form);
    inner->SetParent(late);
    form->Show();
    // Inner is still owned by the form and holds a button that the form owns too; deleting it
    // early must take both off the form's hands.
    if (childFirst) delete inner;
    delete form;
    // Outer, inner and late are the three counted panels, in either order of destruction.
    EXPECT_EQ(gDestroyed, 3);
  }
}

}  // namespace
