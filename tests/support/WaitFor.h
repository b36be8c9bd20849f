// Waits for a condition with a deadline, for tests without a Qt event loop (GUI tests use
// QTest::qWaitFor).
#pragma once

#include <chrono>
#include <thread>

namespace qvrx::test {

// True as soon as `done()` holds; false when it still does not after `timeout`.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qvrx::test
