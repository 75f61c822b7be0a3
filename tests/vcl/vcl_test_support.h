// Helpers for driving the framework through Qt events.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "controls.h"
#include "forms.h"
#include "stdctrls.h"
#include "vclqt.h"
#include "wait_until.h"

inline QWidget* W(const TControl* control) { return vcl::WidgetOf(control); }

// Processes events until condition holds; fails the test after a generous deadline.
inline void WaitFor(const std::function<bool()>& condition, const char* what) {
  ASSERT_TRUE(WaitUntil(condition, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }))
      << "timed out waiting for " << what;
}

// A pane as the terminal lays its panes out, on a 400x300 form not yet shown.
template <class Pane>
Pane* PaneOnForm(TForm* form) {
  form->SetClientWidth(400);
  form->SetClientHeight(300);
  auto* pane = new Pane(form);
  pane->SetParent(form);
  pane->SetBounds(8, 8, 300, 120);
  pane->Font()->SetName("Fixedsys");
  pane->Font()->SetHeight(-12);
  pane->SetScrollBars(ssVertical);
  return pane;
}

// Runs action from the event loop once the current call (a modal loop) waits.
inline void Later(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
