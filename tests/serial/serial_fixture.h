// Shared by the serial tests: a TSerial whose platform family a test chooses,
// a prefix with pseudo-terminals mapped as COM ports, and waiting on a
// condition with a generous deadline (pumping Synchronize calls meanwhile).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Serial.h"
#include "mapped_ports.h"

// NT family: the waiting variants are bound; otherwise the non-waiting ones.
class TTestSerial : public TSerial {
 public:
  explicit TTestSerial(bool ntFamily = true, TComponent* AOwner = nullptr) : TSerial(AOwner) {
    SetNTFamily(ntFamily);
  }
  using TSerial::RunningEventThreads;
};

enum class Pump { Synchronize, Nothing };

// True once pred holds; false after a generous deadline. Meanwhile queued
// Synchronize calls run, unless the test wants them left waiting.
template <class Pred>
bool Eventually(Pred pred, Pump pump = Pump::Synchronize) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (pump == Pump::Synchronize)
      CheckSynchronize(5);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// COM1 is a board on a pseudo-terminal; COM3 and COM4 count as present
// without a device behind them.
class SerialTest : public ::testing::Test {
 protected:
  MappedPorts Ports{1};
  PtyPort& Board = Ports.Board(1);
};
