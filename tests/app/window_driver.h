// Driving the program's windows from outside, without a test framework: the
// widget behind a control, waiting on conditions while the event loop runs,
// real key events, and program strings written in UTF-8 here. Shared by the
// application tests and the screenshot tool.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <cctype>

#include "ansi.h"
#include "forms.h"
#include "vclqt.h"
#include "wait_until.h"

// A program string: the Windows-1252 bytes of a UTF-8 literal.
inline AnsiString Ansi(const char* utf8) { return vcl::ToAnsi(QString::fromUtf8(utf8)); }

using vcl::WidgetOf;

// True once pred holds; false after a generous deadline. The event loop runs
// meanwhile, so timers fire and the window works as it would for a user.
template <class Pred>
bool Eventually(Pred pred) {
  return WaitUntil(pred, [] { Application->ProcessMessages(); });
}

// Presses and releases a key in the widget, as the keyboard would.
inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

// Types ASCII letters into the control, key by key, as the keyboard would.
inline void TypeLetters(TWinControl* control, const char* letters) {
  for (const char* c = letters; *c; ++c)
    PressKey(WidgetOf(control), std::toupper(static_cast<unsigned char>(*c)), Qt::NoModifier, QString(QChar(*c)));
}
