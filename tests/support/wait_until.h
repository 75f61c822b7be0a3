// Waiting on a condition with a generous deadline: tests state what must come
// true, never how long it may take. Between checks the caller's pump runs (Qt
// events, queued Synchronize calls), then a short pause keeps the loop from
// spinning.
#pragma once

#include <chrono>
#include <thread>

inline constexpr std::chrono::seconds WaitDeadline{20};

// True once condition holds; false when the deadline passes first.
template <class Condition, class Pump>
bool WaitUntil(Condition condition, Pump pump) {
  const auto end = std::chrono::steady_clock::now() + WaitDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

template <class Condition>
bool WaitUntil(Condition condition) {
  return WaitUntil(condition, [] {});
}
