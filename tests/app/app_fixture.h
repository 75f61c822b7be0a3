// Shared by the application tests: the main window built in a temporary prefix
// whose COM ports are pseudo-terminals, waiting on conditions while the event
// loop runs, real key events, and program strings written in UTF-8 here.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Serial.h"
#include "Unit1.h"
#include "ansi.h"
#include "pty_port.h"
#include "temp_prefix.h"

// A program string: the Windows-1252 bytes of a UTF-8 literal.
inline AnsiString Ansi(const char* utf8) { return vcl::ToAnsi(QString::fromUtf8(utf8)); }

inline QWidget* WidgetOf(const TControl* control) { return static_cast<QWidget*>(control->Handle()); }

// True once pred holds; false after a generous deadline. The event loop runs
// meanwhile, so timers fire and the window works as it would for a user.
template <class Pred>
bool Eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Presses and releases a key in the widget, as the keyboard would.
inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

// A prefix mapping a board (a pseudo-terminal) for each listed port, probed
// again as the unit's initialisation would have done in it. Without any
// board the prefix holds a dangling link, so the host's own devices stay out.
class Boards {
 public:
  explicit Boards(const std::vector<int>& ports) {
    for (int port : ports) {
      FBoards[port] = std::make_unique<PtyPort>();
      FPrefix.Link("com" + std::to_string(port), FBoards[port]->SlavePath());
    }
    if (FBoards.empty()) FPrefix.Link("com9", FPrefix.Dir() + "/no-such-device");
    ProbePorts();
  }
  PtyPort& operator[](int port) { return *FBoards.at(port); }

 private:
  TempPrefix FPrefix;
  std::map<int, std::unique_ptr<PtyPort>> FBoards;
};

// The main window, created and shown as the program does, over the boards.
class Window {
 public:
  explicit Window(const std::vector<int>& ports) : FBoards(ports), FForm(std::make_unique<TForm1>(nullptr)) {
    FForm->Show();
    Application->ProcessMessages();
  }
  TForm1* operator->() const { return FForm.get(); }
  TForm1& Form() const { return *FForm; }
  PtyPort& Board(int port) { return FBoards[port]; }

  // Presses "&Verbinden" and expects the port open.
  void Connect() {
    FForm->ButtonConnect->Click();
    ASSERT_TRUE(FForm->Serial1->Active()) << FForm->StatusBar1->SimpleText();
  }
  // The board sends bytes; true once the window has counted them all.
  bool Receive(int port, const std::string& bytes) {
    const std::int32_t before = FForm->ReceivedCount();
    Board(port).Send(bytes);
    return Eventually([&] { return FForm->ReceivedCount() == before + static_cast<std::int32_t>(bytes.size()); });
  }

 private:
  Boards FBoards;
  std::unique_ptr<TForm1> FForm;
};
