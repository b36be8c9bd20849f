// The TxFrame queue: a fixed ring of 150 requests for the serial worker (frames to write and
// link-control requests). Any thread may add entries; only the serial worker takes them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace qvrx {

inline constexpr int kTxQueueSize = 150;      // entries; at most 149 wait
inline constexpr int kTxPayloadSize = 260;    // payload field, zero byte included
inline constexpr int kMaxFramePayload = 256;  // bytes one host-mode frame carries

// What the serial worker is to do with an entry.
inline constexpr int kKindResync = 1;        // resynchronise a TNC believed to be in host mode
inline constexpr int kKindFrame = 2;         // write the frame and read the answer
inline constexpr int kKindHostModeOn = 3;    // reset the port, switch into host mode, test
inline constexpr int kKindHostModeOff = 4;   // take the TNC out of host mode
inline constexpr int kKindHostModeTest = 5;  // test for host mode, switch it on if needed

// Frame header byte 1.
inline constexpr int kCodeInfo = 0;
inline constexpr int kCodeCommand = 1;

struct TxFrame {
  std::uint8_t Kind = 0;
  std::uint8_t Channel = 0;  // header byte 0
  std::uint8_t Code = 0;     // header byte 1
  std::uint8_t LenByte = 0;  // header byte 2: payload length - 1
  // LenByte + 1 payload bytes (zero bytes included) followed by a zero byte.
  std::array<char, kTxPayloadSize> Payload{};

  // The LenByte + 1 bytes a frame of kind 2 carries.
  std::string_view FrameBytes() const { return {Payload.data(), LenByte + 1u}; }
};

class TxFrameQueue {
 public:
  // Length of one wait of a producer on a full queue: the two 50 ms tones and the 400 ms pause.
  // Tests shorten it.
  int FullWaitMs = 500;

  // Stores a copy of `frame` at Head unless the queue is full.
  bool TryStore(const TxFrame& frame);
  // Waits at most `ms` for a free entry; returns early when an entry is taken, the queue is
  // emptied or InterruptCount() moves past `interruptsSeen`. True when there is room.
  bool WaitForRoom(int ms, std::uint64_t interruptsSeen);
  // Ends the waits of all producers now waiting (at shutdown): their requests are refused.
  void InterruptWaits();
  std::uint64_t InterruptCount() const;

  // Consumer side. Take copies the oldest entry out and frees it; false when none waits.
  bool Take(TxFrame& out);
  // Like Take, but waits at most `ms` for an entry, so the worker can idle without spinning
  // and still look at its run flag. False at once after StopConsumer.
  bool WaitTake(TxFrame& out, int ms);
  // Waits for an entry with no time-out: the consumer sleeps until a request is stored or
  // StopConsumer is called. False after StopConsumer.
  bool WaitTake(TxFrame& out);
  // Wakes the consumer at shutdown: a WaitTake now waiting returns false at once, and so does
  // every later one. Entries still waiting stay where they are.
  void StopConsumer();
  // How often the consumer's waits woke up (for a request, a time-out, the stop or spuriously):
  // the worker's idle wake-ups, counted for the tests.
  std::uint64_t ConsumerWakeups() const;
  // True while a consumer sits in WaitTake.
  bool ConsumerWaiting() const;
  // Nothing waits and the request taken last by a waiting consumer is done (it came back to
  // wait): every request stored so far has been served.
  bool Idle() const;

  // Requests stored so far, and requests served so far: a request is served when the consumer
  // comes back to WaitTake after it (or calls MarkServed), or when EmptyQueue discards it. A
  // producer that reads StoredCount() just after storing knows its request is served, its
  // answer read, once ServedCount() has reached that number.
  std::uint64_t StoredCount() const;
  std::uint64_t ServedCount() const;
  // For a consumer that takes with Take: the request it took last is done.
  void MarkServed();

  // Copies of the waiting entries, oldest first: a look at the queue without taking anything.
  std::vector<TxFrame> WaitingFrames() const;

  // Discards whatever waits; both indexes go back to 0.
  void EmptyQueue();
  // 150 minus the number of waiting entries.
  int FreeEntries() const;
  int Waiting() const;
  bool IsEmpty() const;
  bool IsFull() const;
  std::uint32_t HeadIndex() const;
  std::uint32_t TailIndex() const;

  // Producers on different threads hold this while they add entries, so that the pieces of a
  // long text stay together and two producers never store at the same time. Recursive, so a
  // sender may hold it around several WriteFrameBuf calls.
  std::recursive_mutex& ProducerMutex() { return producers_; }

 private:
  static std::uint32_t Next(std::uint32_t index) {
    return index + 1 == kTxQueueSize ? 0 : index + 1;
  }
  bool FullLocked() const { return Next(head_) == tail_; }
  int WaitingLocked() const {
    return static_cast<int>(head_ >= tail_ ? head_ - tail_ : head_ + kTxQueueSize - tail_);
  }

  std::array<TxFrame, kTxQueueSize> entries_{};
  std::uint32_t head_ = 0;  // next entry to fill
  std::uint32_t tail_ = 0;  // oldest waiting entry
  std::uint64_t interrupts_ = 0;
  bool consumerStopped_ = false;
  bool consumerWaiting_ = false;
  bool inHand_ = false;  // WaitTake gave out a request and the consumer has not come back
  std::uint64_t wakeups_ = 0;
  std::uint64_t stored_ = 0;
  std::uint64_t served_ = 0;
  mutable std::mutex mutex_;  // guards the entries and both indexes
  std::condition_variable changed_;
  std::recursive_mutex producers_;
};

}  // namespace qvrx
