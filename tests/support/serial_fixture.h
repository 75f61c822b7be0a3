// Shared by the serial tests: a TSerial whose platform family a test chooses,
// a prefix with pseudo-terminals mapped as COM ports, and waiting on a
// condition with a generous deadline (pumping Synchronize calls meanwhile).
#pragma once

#include <gtest/gtest.h>

#include "Serial.h"
#include "wait_until.h"
// The ports and their boards: pseudo-terminals in a prefix of the test's own
// on Linux; under Wine the null-modem cables of tests/wine/under-wine.
#ifdef _WIN32
#include "windows/mapped_ports.h"
#else
#include "mapped_ports.h"
#endif

// NT family: the waiting variants are bound; otherwise the non-waiting ones.
class TTestSerial : public TSerial {
 public:
  explicit TTestSerial(bool ntFamily = true, TComponent* AOwner = nullptr) : TSerial(AOwner) { SetNTFamily(ntFamily); }
  using TSerial::RunningEventThreads;
};

enum class Pump { Synchronize, Nothing };

// True once pred holds; false after a generous deadline. Meanwhile queued
// Synchronize calls run, unless the test wants them left waiting.
template <class Pred>
bool Eventually(Pred pred, Pump pump = Pump::Synchronize) {
  if (pump == Pump::Nothing) return WaitUntil(pred);
  return WaitUntil(pred, [] { CheckSynchronize(5); });
}

// COM1 is a board on a pseudo-terminal; COM3 and COM4 count as present
// without a device behind them.
class SerialTest : public ::testing::Test {
 protected:
  MappedPorts Ports{1};
  PtyPort& Board = Ports.Board(1);
};
