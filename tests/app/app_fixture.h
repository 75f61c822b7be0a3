// Shared by the application tests: the main window built over boards on
// pseudo-terminals mapped as COM ports (a temporary prefix on Linux, the
// harness's cables under Wine); driving it comes from window_driver.h, the
// backend's own (windows/window_driver.h on the Windows build).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Serial.h"
#include "Unit1.h"
#include "mapped_ports.h"
#include "window_driver.h"

// The main window, created and shown as the program does, over the boards.
class Window {
 public:
  explicit Window(const std::vector<int>& ports) : FBoards(ports), FForm(std::make_unique<TForm1>(nullptr)) {
    FForm->Show();
    Application->ProcessMessages();
  }
  TForm1* operator->() const { return FForm.get(); }
  TForm1& Form() const { return *FForm; }
  PtyPort& Board(int port) { return FBoards.Board(port); }
#ifndef _WIN32
  // The Wine harness's cables cannot be unplugged.
  std::string Unplug(int port) { return FBoards.Unplug(port); }
  void Replug(int port) { FBoards.Replug(port); }
#endif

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
  MappedPorts FBoards;
  std::unique_ptr<TForm1> FForm;
};
