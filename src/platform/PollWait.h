// Waiting for a descriptor with a deadline, shared by the tty and TCP lines.
#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace qvrx {

using PollClock = std::chrono::steady_clock;

// Polls `fd` for `events` until `deadline`. Returns the reported events, 0 when the deadline
// passed, -1 when poll itself failed. An interrupted poll is resumed with the time left.
inline int PollUntil(int fd, short events, PollClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PollClock::now());
    const int ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, ms);
    if (r > 0) return p.revents;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

// Converts hundredths of a second into a deadline from now.
inline PollClock::time_point DeadlineIn(int hundredths) {
  return PollClock::now() + std::chrono::milliseconds(hundredths > 0 ? hundredths * 10 : 0);
}

}  // namespace qvrx
