// The receive ring of a channel: 1000 positions of a byte and a mark between the threads that
// produce text for a channel window (the serial worker, the echo of own input) and the window's
// thread that drains it. WriteRBuf, ReadRBuf and CheckRBuf work on the ring of a channel in
// LinkShared under the channel's RingLock.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

namespace qvrx {

struct LinkShared;

inline constexpr int kRxRingSize = 1000;   // positions; at most 999 bytes wait
inline constexpr int kReadBufSize = 1001;  // a drain of 1000 characters and its zero byte
inline constexpr int kRingLockWaitMs = 5000;

// Where a stored byte came from.
inline constexpr int kMarkReceived = 0;  // text from the TNC
inline constexpr int kMarkEcho = 1;      // echo of the user's own command or text
inline constexpr int kMarkStatusLf = 2;  // line feed stored before a link status message

class RxRing {
 public:
  // Waits, in milliseconds; tests shorten them.
  int LockWaitMs = kRingLockWaitMs;  // for the channel's RingLock
  int FullWaitMs = 50;               // one pause of a producer that finds the ring full
  int FullWaitTries = 10;            // pauses before the byte is given up

  // Read without the lock: each index has one writer at a time.
  bool Empty() const { return RxRead.load() == RxWrite.load(); }
  bool Full() const { return Next(RxWrite.load()) == RxRead.load(); }
  int Waiting() const { return Distance(RxRead.load(), RxWrite.load()); }
  std::uint32_t ReadIndex() const { return RxRead.load(); }
  std::uint32_t WriteIndex() const { return RxWrite.load(); }
  int ProducersWaiting() const { return waiters_.load(); }
  // The byte and the mark stored at a position (0 to 999), for diagnostics.
  unsigned char DataAt(std::uint32_t index) const { return RxData.at(index).load(); }
  unsigned char MarkAt(std::uint32_t index) const { return RxMark.at(index).load(); }

  // Mechanics for WriteRBuf and ReadRBuf, called with the ring lock held.
  // Stores at RxWrite and advances it; false (nothing stored) when the ring is full.
  bool StoreByte(unsigned char byte, unsigned char mark);
  // Takes the byte at RxRead and advances it; false when the ring is empty.
  bool TakeByte(unsigned char& byte, unsigned char& mark);
  // Waits while the ring is full, woken early by a drain; true when there is room.
  // Returns at once when the caller is the ring's consumer or the ring is overflowing.
  bool WaitForRoom();
  void NoteConsumer() { consumer_.store(std::this_thread::get_id()); }
  void SetOverflowing(bool on) { overflowing_.store(on); }

 private:
  static std::uint32_t Next(std::uint32_t index) {
    return index + 1 == kRxRingSize ? 0 : index + 1;
  }
  static int Distance(std::uint32_t from, std::uint32_t to) {
    return static_cast<int>(to >= from ? to - from : to + kRxRingSize - from);
  }

  // Atomic so that a write that had to go on without the lock is still well defined.
  std::array<std::atomic<unsigned char>, kRxRingSize> RxData{};
  std::array<std::atomic<unsigned char>, kRxRingSize> RxMark{};
  std::atomic<std::uint32_t> RxWrite{0};
  std::atomic<std::uint32_t> RxRead{0};

  // The thread that drains the ring; it never waits for room (it would wait for itself).
  std::atomic<std::thread::id> consumer_{};
  // Set when a byte was dropped and cleared by the next stored byte: while the ring stays
  // full, further bytes are dropped at once instead of pausing the producer for each one.
  std::atomic<bool> overflowing_{false};
  std::atomic<int> waiters_{0};
  std::mutex roomMutex_;
  std::condition_variable room_;
};

// Stores one byte with its mark into the ring of `channel` and counts it in RxByteTotal and
// the channel's RxBytes. A producer that finds the ring full pauses (FullWaitTries pauses of
// FullWaitMs, ended early by a drain); the ring's own consumer does not pause. A byte that
// still finds no room is dropped with "WriteRBuf: Ringbuffer always full."; waiting bytes are
// never overwritten. Safe to call from inside the drain of the same channel (the lock is
// recursive).
void WriteRBuf(LinkShared& state, int channel, char byte, int mark);

// Takes the waiting bytes of `channel` into `dest` as a zero-terminated text and returns the
// number of characters: at most dest.size() - 1 and at most 1000 (the rest stays in the ring).
// Bytes stored during the drain are taken as well. A zero byte adds nothing to the text.
// Every byte marked as received is passed with the channel to `scan`, in order; at the line
// feed stored before a link status message `statusMessage` is called with the channel instead.
// An empty ring is answered without taking the lock.
std::size_t ReadRBuf(LinkShared& state, int channel, std::span<char> dest,
                     const std::function<void(int, char)>& scan = {},
                     const std::function<void(int)>& statusMessage = {});

// Number of bytes waiting in the ring of `channel`.
int CheckRBuf(LinkShared& state, int channel);

// True when the ring of `channel` holds 999 bytes (read without the lock).
bool RBufFull(const LinkShared& state, int channel);

}  // namespace qvrx
