/*
 * Checks a ring of 150 slots through which producers hand frames to one consumer. Storing fails on
 * a full ring, and a producer can wait for room; the consumer takes entries at once or waits for
 * one, until it is stopped for good. Counts of stored and served requests tell a producer when its
 * own request is done. The waiting tests run one side on a second thread and bound it by 30 s,
 * well below the 60 s wait, so a missed wake-up fails the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/TxFrameQueue.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

// The number travels as text in the payload. LenByte holds the length less one: 149 takes three
// bytes and gives a LenByte of 2. NumberOf gets its digits back through FrameBytes, so it relies
// on this.
TxFrame Numbered(int n) {
  TxFrame frame;
  frame.Kind = kKindFrame;
  frame.Channel = static_cast<std::uint8_t>(n % 5);
  frame.Code = kCodeCommand;
  const std::string text = std::to_string(n);
  frame.LenByte = static_cast<std::uint8_t>(text.size() - 1);
  text.copy(frame.Payload.data(), text.size());
  return frame;
}

int NumberOf(const TxFrame& frame) { return std::stoi(std::string(frame.FrameBytes())); }

// One slot stays empty, so that a full ring differs from an empty one. FreeEntries counts that
// slot as well: it is 1, not 0, when nothing more can be stored.
TEST(TxFrameQueue, HoldsAtMost149Entries) {
  TxFrameQueue queue;
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.FreeEntries(), 150);
  for (int i = 0; i < 149; ++i) ASSERT_TRUE(queue.TryStore(Numbered(i))) << i;
  EXPECT_TRUE(queue.IsFull());
  EXPECT_EQ(queue.FreeEntries(), 1);
  EXPECT_FALSE(queue.TryStore(Numbered(149)));
  EXPECT_EQ(queue.Waiting(), 149);

  TxFrame out;
  ASSERT_TRUE(queue.Take(out));
  EXPECT_EQ(NumberOf(out), 0);
  EXPECT_FALSE(queue.IsFull());
  EXPECT_TRUE(queue.TryStore(Numbered(149)));
  EXPECT_TRUE(queue.IsFull());
}

TEST(TxFrameQueue, KeepsOrderAndCountsAcrossManyWraps) {
  TxFrameQueue queue;
  int stored = 0, taken = 0;
  TxFrame out;
  // Batches of varying size move both indexes round the array many times.
  for (int cycle = 0; cycle < 400; ++cycle) {
    // 37 and 149 share no factor, so 149 cycles use each batch size from 1 to 149 once. Cycle 4
    // gives 1 + 148 = 149, a full queue.
    const int batch = 1 + (cycle * 37) % 149;
    for (int i = 0; i < batch; ++i) ASSERT_TRUE(queue.TryStore(Numbered(stored++)));
    ASSERT_EQ(queue.FreeEntries(), 150 - batch);
    for (int i = 0; i < batch; ++i) {
      ASSERT_TRUE(queue.Take(out));
      ASSERT_EQ(NumberOf(out), taken++);
      ASSERT_EQ(queue.FreeEntries(), 150 - batch + i + 1);
    }
    ASSERT_FALSE(queue.Take(out));
    ASSERT_LT(queue.HeadIndex(), 150u);
  }
  EXPECT_GT(stored, 150 * 100);
}

// 148 stores and takes bring both indexes to 148. With the head wrapped to 1, the waiting count is
// 1 - 148 + 150 = 3, leaving 147 free.
TEST(TxFrameQueue, FreeEntriesWhenWaitingEntriesWrapTheEnd) {
  TxFrameQueue queue;
  TxFrame out;
  for (int i = 0; i < 148; ++i) {
    queue.TryStore(Numbered(i));
    queue.Take(out);
  }
  for (int i = 0; i < 3; ++i) queue.TryStore(Numbered(i));  // slots 148, 149 and 0
  EXPECT_EQ(queue.TailIndex(), 148u);
  EXPECT_EQ(queue.HeadIndex(), 1u);
  EXPECT_EQ(queue.FreeEntries(), 147);
}

// Both indexes start at 10 here. 149 stores bring the head to (10 + 149) % 150 = 9, and one more
// step would make it meet the tail, which means empty.
TEST(TxFrameQueue, FullWhenHeadIsJustBehindTailAfterWrap) {
  TxFrameQueue queue;
  TxFrame out;
  for (int i = 0; i < 10; ++i) {
    queue.TryStore(Numbered(i));
    queue.Take(out);
  }
  int n = 0;
  while (queue.TryStore(Numbered(n))) ++n;
  EXPECT_EQ(n, 149);
  EXPECT_EQ(queue.HeadIndex(), 9u);
  EXPECT_EQ(queue.TailIndex(), 10u);
}

// Emptying sets both indexes back to 0 instead of moving one up to the other.
TEST(TxFrameQueue, EmptyingDiscardsWaitingEntries) {
  TxFrameQueue queue;
  TxFrame out;
  for (int i = 0; i < 20; ++i) queue.TryStore(Numbered(i));
  queue.Take(out);
  queue.EmptyQueue();
  EXPECT_EQ(queue.FreeEntries(), 150);
  EXPECT_EQ(queue.HeadIndex(), 0u);
  EXPECT_EQ(queue.TailIndex(), 0u);
  EXPECT_FALSE(queue.Take(out));
  queue.TryStore(Numbered(77));
  ASSERT_TRUE(queue.Take(out));
  EXPECT_EQ(NumberOf(out), 77);
}

TEST(TxFrameQueue, EntryIsCopiedWhole) {
  TxFrameQueue queue;
  TxFrame in;
  in.Kind = kKindFrame;
  in.Channel = 3;
  in.Code = kCodeInfo;
  // 255 stands for 256 bytes, a length that would not fit into one byte itself. The zero bytes in
  // the payload show that no terminator ends the frame.
  in.LenByte = 255;
  for (int i = 0; i < 256; ++i) in.Payload[i] = static_cast<char>(i);  // zero bytes included
  queue.TryStore(in);
  TxFrame out;
  ASSERT_TRUE(queue.Take(out));
  EXPECT_EQ(out.Kind, kKindFrame);
  EXPECT_EQ(out.Channel, 3);
  EXPECT_EQ(out.Code, kCodeInfo);
  EXPECT_EQ(out.LenByte, 255);
  EXPECT_EQ(out.FrameBytes(), in.FrameBytes());
  EXPECT_EQ(out.FrameBytes().size(), 256u);
}

TEST(TxFrameQueue, WaitTakeGivesUpOnEmptyQueue) {
  TxFrameQueue queue;
  TxFrame out;
  EXPECT_FALSE(queue.WaitTake(out, 1));
}

TEST(TxFrameQueue, WaitTakeWakesForAnEntryStoredMeanwhile) {
  TxFrameQueue queue;
  auto consumer = std::async(std::launch::async, [&] {
    TxFrame out;
    const bool got = queue.WaitTake(out, 60000);
    return got ? NumberOf(out) : -1;
  });
  // The entry may arrive before or after the consumer begins to wait; both orders must give 42.
  queue.TryStore(Numbered(42));
  // The bound is far above any scheduling delay; a take that does not wake would miss it.
  ASSERT_EQ(consumer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(consumer.get(), 42);
}

TEST(TxFrameQueue, StopConsumerWakesAWaitingTakeAndEndsEveryLaterOne) {
  TxFrameQueue queue;
  auto consumer = std::async(std::launch::async, [&] {
    TxFrame out;
    return queue.WaitTake(out, 60000);
  });
  queue.StopConsumer();
  ASSERT_EQ(consumer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(consumer.get());

  // Stopped for good: an entry stored afterwards is not handed out, and stays.
  queue.TryStore(Numbered(7));
  TxFrame out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(queue.WaitTake(out, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(queue.Waiting(), 1);
}

TEST(TxFrameQueue, AWaitWithoutTimeOutEndsForAnEntryOrTheStopAndIdleFollowsTheConsumer) {
  TxFrameQueue queue;
  EXPECT_TRUE(queue.Idle());
  auto consumer = std::async(std::launch::async, [&] {
    TxFrame out;
    return queue.WaitTake(out) ? NumberOf(out) : -1;
  });
  queue.TryStore(Numbered(5));
  ASSERT_EQ(consumer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(consumer.get(), 5);
  // Taken but not yet done: the consumer has not come back for the next one.
  EXPECT_FALSE(queue.Idle());

  auto second = std::async(std::launch::async, [&] {
    TxFrame out;
    return queue.WaitTake(out);
  });
  // Idle needs more than an empty queue: the consumer must be back in WaitTake, so the test first
  // waits for that.
  ASSERT_TRUE(test::WaitFor([&] { return queue.ConsumerWaiting(); }));
  EXPECT_TRUE(queue.Idle());
  queue.StopConsumer();
  ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(second.get());
  EXPECT_FALSE(queue.ConsumerWaiting());
}

// A producer's ticket (StoredCount after storing) is served once the consumer is done with its
// request: back in WaitTake, by MarkServed, or because EmptyQueue discarded it.
TEST(TxFrameQueue, ARequestCountsAsServedWhenTheConsumerIsDoneWithIt) {
  TxFrameQueue queue;
  queue.TryStore(Numbered(1));
  const std::uint64_t first = queue.StoredCount();
  queue.TryStore(Numbered(2));
  const std::uint64_t second = queue.StoredCount();
  EXPECT_EQ(second, first + 1);
  const std::vector<TxFrame> waiting = queue.WaitingFrames();  // a look takes nothing
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(NumberOf(waiting[0]), 1);
  EXPECT_EQ(NumberOf(waiting[1]), 2);
  EXPECT_EQ(queue.Waiting(), 2);

  TxFrame out;
  ASSERT_TRUE(queue.WaitTake(out, 0));
  EXPECT_LT(queue.ServedCount(), first) << "in hand, not done";
  ASSERT_TRUE(queue.WaitTake(out, 0));  // back for the next: the first is done
  EXPECT_GE(queue.ServedCount(), first);
  EXPECT_LT(queue.ServedCount(), second);

  // Discarded requests count as served, the one in hand only when the consumer comes back.
  queue.TryStore(Numbered(3));
  queue.TryStore(Numbered(4));
  const std::uint64_t fourth = queue.StoredCount();
  queue.EmptyQueue();
  // Of the four requests stored, one is done, two were just discarded and one is still in hand,
  // hence fourth - 1. The next WaitTake finds no entry, but coming back for it marks the last one
  // as served.
  EXPECT_EQ(queue.ServedCount(), fourth - 1);
  EXPECT_FALSE(queue.WaitTake(out, 0));
  EXPECT_EQ(queue.ServedCount(), fourth);

  // A consumer taking with Take says itself when it is done; never past what was stored.
  queue.TryStore(Numbered(5));
  ASSERT_TRUE(queue.Take(out));
  EXPECT_EQ(queue.ServedCount(), fourth);
  queue.MarkServed();
  // The second call has nothing left to mark, and the count must stop at the stored count.
  queue.MarkServed();
  EXPECT_EQ(queue.ServedCount(), queue.StoredCount());
}

TEST(TxFrameQueue, WaitForRoomEndsWhenAnEntryIsTakenOrOnInterrupt) {
  TxFrameQueue queue;
  for (int i = 0; i < 149; ++i) queue.TryStore(Numbered(i));
  EXPECT_FALSE(queue.WaitForRoom(1, queue.InterruptCount()));

  auto waiter = std::async(std::launch::async,
                           [&] { return queue.WaitForRoom(60000, queue.InterruptCount()); });
  TxFrame out;
  queue.Take(out);
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(waiter.get());

  queue.TryStore(Numbered(149));
  // The count is read before the waiter starts. An interrupt that comes before the wait begins
  // then still differs from `seen` and ends it, instead of being lost.
  const std::uint64_t seen = queue.InterruptCount();
  auto interrupted = std::async(std::launch::async, [&] { return queue.WaitForRoom(60000, seen); });
  queue.InterruptWaits();
  ASSERT_EQ(interrupted.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(interrupted.get());
}

}  // namespace
}  // namespace qvrx
