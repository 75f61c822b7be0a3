// Helpers for driving the framework through Qt events.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "controls.h"
#include "forms.h"
#include "pane_on_form.h"
#include "stdctrls.h"
#include "vclqt.h"
#include "wait_until.h"

inline QWidget* W(const TControl* control) { return vcl::WidgetOf(control); }

// Processes events until condition holds; fails the test after a generous deadline.
inline void WaitFor(const std::function<bool()>& condition, const char* what) {
  ASSERT_TRUE(WaitUntil(condition, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }))
      << "timed out waiting for " << what;
}

// Runs action from the event loop once the current call (a modal loop) waits.
inline void Later(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
