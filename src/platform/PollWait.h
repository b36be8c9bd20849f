// Waiting for a descriptor with a deadline, shared by the tty and TCP lines.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstddef>

namespace qvrx {

using DeadlineClock = std::chrono::steady_clock;

// Polls `fd` for `events` until `deadline`. Returns the reported events, 0 when the deadline
// passed, -1 when poll itself failed. An interrupted poll is resumed with the time left.
inline int PollUntil(int fd, short events, DeadlineClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - DeadlineClock::now());
    const int ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, ms);
    if (r > 0) return p.revents;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

// Converts hundredths of a second into a deadline from now.
inline DeadlineClock::time_point DeadlineIn(int hundredths) {
  return DeadlineClock::now() + std::chrono::milliseconds(hundredths > 0 ? hundredths * 10 : 0);
}

// Hands all `length` bytes to `put` (write or send on `fd`) before `deadline`, waiting with poll()
// while the output is full or held by flow control. False on a time-out or an error; `lost` is set
// when `gone(errno)` says the device or the peer has gone, or poll reports one of `lostEvents`.
template <typename Put, typename Gone, typename LostFlag>
bool WriteAllUntil(int fd, const void* data, std::size_t length, DeadlineClock::time_point deadline,
                   int lostEvents, Put put, Gone gone, LostFlag& lost) {
  auto p = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const ssize_t n = put(fd, p, length);
    if (n > 0) {
      p += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      if (gone(errno)) lost = true;
      return false;
    }
    const int ev = PollUntil(fd, POLLOUT, deadline);
    if (ev <= 0) return false;
    if (ev & lostEvents) {
      lost = true;
      return false;
    }
  }
  return true;
}

}  // namespace qvrx
