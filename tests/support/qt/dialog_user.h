// A user who works the dialog "Einstellungen" while it shows modally, through
// its real widgets; shared by the settings tests and the main window's tests.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <functional>

#include "comsetup.h"
#include "vclqt.h"

// The dialog that shows now: the one form of its class among the application's.
inline TFormCOMSetup* ShownDialog() {
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TFormCOMSetup*>(Application->Components(i)); form && form->Visible()) return form;
  return nullptr;
}

inline bool DialogExists() {
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (dynamic_cast<TFormCOMSetup*>(Application->Components(i))) return true;
  return false;
}

using UserActions = std::function<void(TFormCOMSetup& dialog)>;

// Queues `user` to work the dialog once it shows; the call runs inside the
// modal showing's event loop. A user who leaves the dialog open fails the test
// and the dialog is closed, so the showing cannot block the test.
inline void WhenDialogShows(UserActions user,
                            std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                             std::chrono::seconds(20)) {
  QTimer::singleShot(5, [user = std::move(user), deadline] {
    TFormCOMSetup* dialog = ShownDialog();
    if (!dialog) {
      if (std::chrono::steady_clock::now() < deadline)
        WhenDialogShows(user, deadline);
      else
        ADD_FAILURE() << "the dialog never showed";
      return;
    }
    user(*dialog);
    if (dialog->ModalResult() == mrNone) {
      ADD_FAILURE() << "the user left the dialog open";
      dialog->Close();
    }
  });
}

// ---- what the user does, on the real widgets ----

inline void Pick(TComboBox* box, const char* text) {
  auto* widget = static_cast<QComboBox*>(vcl::WidgetOf(box));
  const int index = widget->findText(QString::fromUtf8(text));
  ASSERT_GE(index, 0) << text;
  widget->setCurrentIndex(index);
  emit widget->activated(index);
}

inline void Click(TWinControl* buttonLike) { static_cast<QAbstractButton*>(vcl::WidgetOf(buttonLike))->click(); }

inline void Spin(TSpinButton* spin, Qt::ArrowType arrow, int presses) {
  for (auto* half : vcl::WidgetOf(spin)->findChildren<QToolButton*>())
    if (half->arrowType() == arrow)
      for (int i = 0; i < presses; ++i) half->click();
}

// What the window manager does when the title bar's close box is pressed.
inline void PressCloseBox(TFormCOMSetup& dialog) { vcl::WidgetOf(&dialog)->close(); }

enum class Leave { Ok, Abort, CloseBox };

inline void LeaveBy(TFormCOMSetup& dialog, Leave how) {
  switch (how) {
    case Leave::Ok: Click(dialog.ButtonOk); break;
    case Leave::Abort: Click(dialog.ButtonAbort); break;
    case Leave::CloseBox: PressCloseBox(dialog); break;
  }
}
