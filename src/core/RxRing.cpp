/*
 * Carries marked bytes from the producing threads to the thread that drains a channel's ring.
 * WriteRBuf first waits for room and then stores under the RingLock, while ReadRBuf takes bytes
 * under the same lock, and each byte taken wakes the producers that wait.
 */
#include "core/RxRing.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/LinkShared.h"

namespace qvrx {

bool RxRing::StoreByte(unsigned char byte, unsigned char mark) {
  const std::uint32_t at = RxWrite.load();
  // One position stays free, so equal indices can only mean empty: with RxRead 0 and RxWrite 999,
  // Next gives 0 and the byte is refused.
  if (Next(at) == RxRead.load()) return false;
  RxData[at].store(byte, std::memory_order_relaxed);
  RxMark[at].store(mark, std::memory_order_relaxed);
  RxWrite.store(Next(at));  // publishes the byte to the consumer
  return true;
}

bool RxRing::TakeByte(unsigned char& byte, unsigned char& mark) {
  const std::uint32_t at = RxRead.load();
  if (at == RxWrite.load()) return false;
  byte = RxData[at].load(std::memory_order_relaxed);
  mark = RxMark[at].load(std::memory_order_relaxed);
  // Moved only after both loads, since a producer may reuse the position once it sees the new
  // index.
  RxRead.store(Next(at));
  if (waiters_.load() > 0) {
    // Taking the mutex orders this wake-up after the waiter's test, so it cannot be missed.
    { std::lock_guard lock(roomMutex_); }
    room_.notify_all();
  }
  return true;
}

bool RxRing::WaitForRoom() {
  if (!Full()) return true;
  if (consumer_.load() == std::this_thread::get_id() || overflowing_.load()) return false;
  // Counted before Full() is tested again: TakeByte moves RxRead first and reads waiters_ second,
  // so either this thread sees the room or TakeByte sees the waiter and notifies. With the default
  // values the pauses add up to 500 ms at most.
  ++waiters_;
  std::unique_lock lock(roomMutex_);
  for (int i = 0; i < FullWaitTries && Full(); ++i)
    room_.wait_for(lock, std::chrono::milliseconds(FullWaitMs), [this] { return !Full(); });
  --waiters_;
  return !Full();
}

namespace {

bool ValidChannel(LinkShared& state, int channel, const char* routine) {
  if (channel >= 0 && channel < kChannels) return true;
  state.status.ReportInternalError(std::string(routine) + ": invalid channel", channel);
  return false;
}

// Holds the channel's ring lock for a scope, or reports that it could not be had.
class RingLockScope {
 public:
  RingLockScope(LinkShared& state, int channel, const char* failure)
      : lock_(state.channels[channel].RingLock),
        held_(lock_.Request(state.channels[channel].Ring.LockWaitMs)) {
    // The caller goes on without the lock after this report; held_ then keeps the destructor from
    // releasing what was not obtained.
    if (!held_) state.status.ReportInternalError(failure, channel);
  }
  ~RingLockScope() {
    if (held_) lock_.Release();
  }
  RingLockScope(const RingLockScope&) = delete;
  RingLockScope& operator=(const RingLockScope&) = delete;

 private:
  TimedRecursiveLock& lock_;
  const bool held_;
};

}  // namespace

void WriteRBuf(LinkShared& state, int channel, char byte, int mark) {
  if (!ValidChannel(state, channel, "WriteRBuf")) return;
  ChannelLink& ch = state.channels[channel];
  RxRing& ring = ch.Ring;
  // Waits before the RingLock is taken, because a producer pausing with the lock held would keep
  // the drain out.
  ring.WaitForRoom();
  RingLockScope lock(state, channel, "WriteRBuf.Request failed.");
  // Tested again under the lock: another producer may have taken the last position.
  if (!ring.StoreByte(static_cast<unsigned char>(byte), static_cast<unsigned char>(mark))) {
    ring.SetOverflowing(true);
    state.status.ReportInternalError("WriteRBuf: Ringbuffer always full.", 0);
    return;
  }
  ring.SetOverflowing(false);
  ++state.RxByteTotal;
  ++ch.RxBytes;
}

std::size_t ReadRBuf(LinkShared& state, int channel, std::span<char> dest,
                     const std::function<void(int, char)>& scan,
                     const std::function<void(int)>& statusMessage) {
  if (dest.empty()) return 0;
  dest[0] = '\0';
  if (!ValidChannel(state, channel, "ReadRBuf")) return 0;
  RxRing& ring = state.channels[channel].Ring;
  // Noted before scan can run, so a WriteRBuf called from it on this thread does not wait for
  // itself.
  ring.NoteConsumer();
  if (ring.Empty()) return 0;

  // Leaves a place for the closing zero: 1001 chars allow 1000 characters, and a single one takes
  // nothing.
  const std::size_t limit = std::min<std::size_t>(dest.size() - 1, kRxRingSize);
  std::size_t length = 0;
  RingLockScope lock(state, channel, "ReadRBuf.DosRequestMutexSem failed.");
  unsigned char byte = 0, mark = 0;
  // RxWrite is looked at afresh for every byte, so bytes stored by the scanner are taken too.
  while (length < limit && ring.TakeByte(byte, mark)) {
    // A zero byte does not count towards limit, yet is still passed to scan when marked as
    // received.
    if (byte != 0) dest[length++] = static_cast<char>(byte);
    if (mark == kMarkReceived && scan) scan(channel, static_cast<char>(byte));
    if (mark == kMarkStatusLf && statusMessage) statusMessage(channel);
  }
  dest[length] = '\0';
  return length;
}

int CheckRBuf(LinkShared& state, int channel) {
  if (!ValidChannel(state, channel, "CheckRBuf")) return 0;
  RxRing& ring = state.channels[channel].Ring;
  if (ring.Empty()) return 0;
  RingLockScope lock(state, channel, "CheckRBuf.DosRequestMutexSem failed.");
  // The count wraps: RxRead 990 and RxWrite 5 give 5 + 1000 - 990 = 15.
  return ring.Waiting();
}

// An invalid channel gives false without a report.
bool RBufFull(const LinkShared& state, int channel) {
  return channel >= 0 && channel < kChannels && state.channels[channel].Ring.Full();
}

}  // namespace qvrx
