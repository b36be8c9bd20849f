/*
 * Ring buffer between producer threads and one consumer: TryStore fills the slot at head_, Take
 * and WaitTake empty the slot at tail_, and both indexes wrap through Next. One mutex guards
 * indexes, flags and counters. Producers waiting for room and the consumer waiting for work share
 * one condition variable, so each waiter tests its own condition again after waking. stored_ and
 * served_ measure progress: WaitTake books its previous request as served on the next call, while
 * a consumer using Take has to call MarkServed.
 */
#include "core/TxFrameQueue.h"

#include <algorithm>
#include <chrono>

namespace qvrx {

bool TxFrameQueue::TryStore(const TxFrame& frame) {
  {
    std::lock_guard lock(mutex_);
    // One slot stays unused, because head_ == tail_ already means empty: with tail_ at 0 the ring
    // is full once head_ is 149, as Next(149) is 0.
    if (FullLocked()) return false;
    entries_[head_] = frame;
    head_ = Next(head_);
    ++stored_;
  }
  // Waking a single thread could pick a waiting producer and leave the consumer asleep.
  changed_.notify_all();
  return true;
}

bool TxFrameQueue::WaitForRoom(int ms, std::uint64_t interruptsSeen) {
  std::unique_lock lock(mutex_);
  // An interrupt between the caller's InterruptCount() and this wait is not lost: the counter then
  // differs already and the wait ends at once.
  changed_.wait_for(lock, std::chrono::milliseconds(ms),
                    [&] { return !FullLocked() || interrupts_ != interruptsSeen; });
  return !FullLocked();
}

void TxFrameQueue::InterruptWaits() {
  {
    std::lock_guard lock(mutex_);
    ++interrupts_;
  }
  changed_.notify_all();
}

std::uint64_t TxFrameQueue::InterruptCount() const {
  std::lock_guard lock(mutex_);
  return interrupts_;
}

bool TxFrameQueue::Take(TxFrame& out) {
  {
    std::lock_guard lock(mutex_);
    if (head_ == tail_) return false;
    out = entries_[tail_];
    tail_ = Next(tail_);
  }
  changed_.notify_all();
  return true;
}

bool TxFrameQueue::WaitTake(TxFrame& out, int ms) {
  {
    std::unique_lock lock(mutex_);
    if (inHand_) served_ = std::min(served_ + 1, stored_);
    inHand_ = false;
    // A fixed deadline keeps wake-ups without an entry from starting the `ms` afresh.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    consumerWaiting_ = true;
    while (head_ == tail_ && !consumerStopped_) {
      const bool timedOut = changed_.wait_until(lock, until) == std::cv_status::timeout;
      ++wakeups_;
      if (timedOut) break;
    }
    consumerWaiting_ = false;
    // An entry stored just as the time ran out is still taken; after a stop even waiting entries
    // are not.
    if (head_ == tail_ || consumerStopped_) return false;
    out = entries_[tail_];
    tail_ = Next(tail_);
    inHand_ = true;
  }
  changed_.notify_all();
  return true;
}

bool TxFrameQueue::WaitTake(TxFrame& out) {
  {
    std::unique_lock lock(mutex_);
    if (inHand_) served_ = std::min(served_ + 1, stored_);
    inHand_ = false;
    consumerWaiting_ = true;
    while (head_ == tail_ && !consumerStopped_) {
      changed_.wait(lock);
      ++wakeups_;
    }
    consumerWaiting_ = false;
    if (consumerStopped_) return false;
    out = entries_[tail_];
    tail_ = Next(tail_);
    inHand_ = true;
  }
  changed_.notify_all();
  return true;
}

std::uint64_t TxFrameQueue::ConsumerWakeups() const {
  std::lock_guard lock(mutex_);
  return wakeups_;
}

bool TxFrameQueue::ConsumerWaiting() const {
  std::lock_guard lock(mutex_);
  return consumerWaiting_;
}

std::uint64_t TxFrameQueue::StoredCount() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

std::uint64_t TxFrameQueue::ServedCount() const {
  std::lock_guard lock(mutex_);
  return served_;
}

void TxFrameQueue::MarkServed() {
  std::lock_guard lock(mutex_);
  served_ = std::min(served_ + 1, stored_);
}

std::vector<TxFrame> TxFrameQueue::WaitingFrames() const {
  std::lock_guard lock(mutex_);
  std::vector<TxFrame> out;
  for (std::uint32_t i = tail_; i != head_; i = Next(i)) out.push_back(entries_[i]);
  return out;
}

bool TxFrameQueue::Idle() const {
  std::lock_guard lock(mutex_);
  return head_ == tail_ && !inHand_;
}

void TxFrameQueue::StopConsumer() {
  {
    std::lock_guard lock(mutex_);
    consumerStopped_ = true;
  }
  changed_.notify_all();
}

// With five stored, two served and the third in hand, served_ jumps to 4, and the consumer's next
// WaitTake brings it to 5.
void TxFrameQueue::EmptyQueue() {
  {
    std::lock_guard lock(mutex_);
    head_ = 0;
    tail_ = 0;
    // What was waiting will never be served: it counts as done, the one in hand still comes.
    served_ = std::max(served_, stored_ - (inHand_ ? 1 : 0));
  }
  changed_.notify_all();
}

int TxFrameQueue::FreeEntries() const {
  std::lock_guard lock(mutex_);
  return kTxQueueSize - WaitingLocked();
}

int TxFrameQueue::Waiting() const {
  std::lock_guard lock(mutex_);
  return WaitingLocked();
}

bool TxFrameQueue::IsEmpty() const {
  std::lock_guard lock(mutex_);
  return head_ == tail_;
}

bool TxFrameQueue::IsFull() const {
  std::lock_guard lock(mutex_);
  return FullLocked();
}

std::uint32_t TxFrameQueue::HeadIndex() const {
  std::lock_guard lock(mutex_);
  return head_;
}

std::uint32_t TxFrameQueue::TailIndex() const {
  std::lock_guard lock(mutex_);
  return tail_;
}

}  // namespace qvrx
