/*
 * Checks the per-channel ring that takes characters from the writing threads to the thread that
 * drains them. WriteRBuf stores one character with its mark, ReadRBuf moves the stored ones into a
 * caller's buffer and passes some to callbacks on the way, and CheckRBuf and RBufFull tell how
 * full the ring is. Both sides share the channel's lock, the byte counters and the status text,
 * which is where failures show. It matters which thread calls: the one that drains a ring does not
 * wait for room when it writes there, so a test that needs a waiting producer starts a second
 * thread.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

class RxRingTest : public ::testing::Test {
 protected:
  // The '#' fill proves that the terminator at buf[n] was put there by ReadRBuf, even when nothing
  // was read or the channel is invalid. The length comes from n, so a NUL inside the result would
  // not go unnoticed.
  std::string Read(int channel, const std::function<void(int, char)>& scan = {}) {
    std::array<char, kReadBufSize> buf;
    buf.fill('#');
    const std::size_t n = ReadRBuf(state, channel, buf, scan);
    EXPECT_EQ(buf[n], '\0');
    return std::string(buf.data(), n);
  }
  void Write(int channel, const std::string& text, int mark = kMarkReceived) {
    for (char c : text) WriteRBuf(state, channel, c, mark);
  }
  // Letters repeat after 26, so a lost or doubled character shifts the rest and shows in a
  // comparison.
  static std::string Pattern(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  }

  // GoogleTest builds a new fixture for each test, so rings, counters and status text start
  // afresh.
  ProgramState state;
};

TEST_F(RxRingTest, FullRingKeepsIts999BytesAndDropsTheNext) {
  Read(1);  // this thread drains ring 1, so it must not wait for room
  const std::string text = Pattern(999);
  Write(1, text);
  EXPECT_TRUE(RBufFull(state, 1));
  EXPECT_EQ(CheckRBuf(state, 1), 999);
  EXPECT_EQ(state.status.Text(), "");

  // The dropped byte is not counted: both counters stay at 999. The number in this message is 0
  // although the channel is 1.
  WriteRBuf(state, 1, 'Z', kMarkReceived);
  EXPECT_EQ(state.status.Text(), "WriteRBuf: Ringbuffer always full. (0)");
  EXPECT_EQ(CheckRBuf(state, 1), 999);
  EXPECT_EQ(state.RxByteTotal, 999u);
  EXPECT_EQ(state.channels[1].RxBytes, 999u);
  EXPECT_EQ(Read(1), text);
  EXPECT_FALSE(RBufFull(state, 1));

  WriteRBuf(state, 1, 'Y', kMarkReceived);  // room again: stored
  EXPECT_EQ(Read(1), "Y");
}

TEST_F(RxRingTest, ProducerOnAFullRingIsWokenByTheDrain) {
  RxRing& ring = state.channels[2].Ring;
  ring.FullWaitMs = 600000;  // only the drain can end the wait in time
  const std::string text = Pattern(999);
  Write(2, text);
  auto producer = std::async(std::launch::async, [&] { WriteRBuf(state, 2, 'Z', kMarkReceived); });
  // The drain may start only once the producer is really waiting; otherwise 'Z' could be stored
  // without any wait and the wake-up would go untested.
  ASSERT_TRUE(
      test::WaitFor([&] { return ring.ProducersWaiting() == 1; }, std::chrono::seconds(30)));
  // The drain returns just the 999 bytes that were there; 'Z' enters the freed room and comes with
  // the next read.
  EXPECT_EQ(Read(2), text);
  ASSERT_EQ(producer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(Read(2), "Z");
  EXPECT_EQ(state.status.Text(), "");
}

TEST_F(RxRingTest, ProducerGivesUpAfterItsWaitsAndThenDropsWithoutWaiting) {
  RxRing& ring = state.channels[0].Ring;
  ring.FullWaitMs = 1;
  Write(0, Pattern(999));
  std::thread([&] { WriteRBuf(state, 0, 'Z', kMarkReceived); }).join();
  EXPECT_EQ(state.status.Text(), "WriteRBuf: Ringbuffer always full. (0)");

  // While the ring stays full, the rest of a frame is dropped at once.
  ring.FullWaitMs = 600000;
  auto rest = std::async(std::launch::async, [&] { Write(0, "rest of the frame"); });
  ASSERT_EQ(rest.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(Read(0), Pattern(999));

  // The wait is still ten minutes here, but the drain has made room, so the new byte is stored and
  // the dropping has ended.
  std::thread([&] { WriteRBuf(state, 0, 'N', kMarkReceived); }).join();
  EXPECT_EQ(Read(0), "N");
}

// Seven bytes go in and five come out: a NUL is left out of the text whatever its mark, yet a
// received NUL still reaches the scanner. The echoed 'b' and NUL and the status line feed do not.
TEST_F(RxRingTest, AllMarksAreDeliveredButOnlyReceivedBytesAreScanned) {
  const std::vector<std::pair<char, int>> stored{
      {'a', kMarkReceived},  {'b', kMarkEcho},     {'c', kMarkReceived}, {'\n', kMarkStatusLf},
      {'\0', kMarkReceived}, {'d', kMarkReceived}, {'\0', kMarkEcho}};
  for (auto [c, mark] : stored) WriteRBuf(state, 3, c, mark);
  RxRing& ring = state.channels[3].Ring;
  for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(ring.MarkAt(i), stored[i].second);

  std::vector<std::pair<int, char>> scanned;
  EXPECT_EQ(Read(3, [&](int ch, char c) { scanned.emplace_back(ch, c); }), "abc\nd");
  const std::vector<std::pair<int, char>> expected{{3, 'a'}, {3, 'c'}, {3, '\0'}, {3, 'd'}};
  EXPECT_EQ(scanned, expected);
  EXPECT_EQ(state.RxByteTotal, 7u);  // every stored byte counts, whatever its mark
}

TEST_F(RxRingTest, TheLineFeedBeforeAStatusMessageIsReportedInItsPlace) {
  Write(2, "ab");
  WriteRBuf(state, 2, '\n', kMarkStatusLf);
  Write(2, "(2) CONNECTED");
  WriteRBuf(state, 2, '\n', kMarkStatusLf);
  Write(2, "x");
  std::string seen;
  std::array<char, kReadBufSize> buf;
  // The second callback gets only the channel, and is called for the line feed marked as status,
  // which stays in the text too. In the expected string each scanned character follows its channel
  // digit, so "(2)" becomes "2(", "22", "2)".
  const std::size_t n = ReadRBuf(
      state, 2, buf, [&](int ch, char c) { seen += std::to_string(ch) + c; },
      [&](int ch) { seen += std::to_string(ch) + "|"; });
  EXPECT_EQ(std::string(buf.data(), n), "ab\n(2) CONNECTED\nx");
  EXPECT_EQ(seen, "2a2b2|2(222)2 2C2O2N2N2E2C2T2E2D2|2x");
}

TEST_F(RxRingTest, WrappedIndexes) {
  RxRing& ring = state.channels[4].Ring;
  Write(4, Pattern(998));
  Read(4);
  // The indexes run over 1000 slots, one more than the ring holds: the four bytes go to 998, 999,
  // 0 and 1, which leaves the write index at 2, below the read index.
  Write(4, "wxyz");
  EXPECT_EQ(ring.ReadIndex(), 998u);
  EXPECT_EQ(ring.WriteIndex(), 2u);
  EXPECT_EQ(CheckRBuf(state, 4), 4);
  EXPECT_EQ(Read(4), "wxyz");
  EXPECT_EQ(CheckRBuf(state, 4), 0);
}

TEST_F(RxRingTest, ManyWrapsKeepOrderAndFullTest) {
  Read(1);
  std::string all, got;
  for (int cycle = 0; cycle < 300; ++cycle) {
    // The lengths run from 1 to 999. Cycle 61 gives 61 * 131 = 7991, which is 998 modulo 999, so n
    // is 999 and the ring is full in that cycle.
    const int n = 1 + (cycle * 131) % 999;
    // Cutting off the first cycle % 7 letters keeps the length at n but varies the starting
    // letter, so text left from another cycle is easier to tell apart.
    const std::string text = Pattern(n + cycle % 7).substr(cycle % 7);
    Write(1, text);
    all += text;
    ASSERT_EQ(CheckRBuf(state, 1), n);
    ASSERT_EQ(RBufFull(state, 1), n == 999);
    got += Read(1);
  }
  EXPECT_EQ(got, all);
  EXPECT_EQ(state.status.Text(), "");
}

TEST_F(RxRingTest, DrainStopsAtTheDestinationAndLeavesTheRest) {
  Write(2, Pattern(30));
  // Eleven places take ten characters and the terminator. An empty span has no place even for the
  // terminator and must leave the ring alone.
  std::array<char, 11> small;
  EXPECT_EQ(ReadRBuf(state, 2, small), 10u);
  EXPECT_EQ(std::string(small.data()), Pattern(10));
  EXPECT_EQ(CheckRBuf(state, 2), 20);
  EXPECT_EQ(Read(2), Pattern(30).substr(10));
  std::span<char> none;
  EXPECT_EQ(ReadRBuf(state, 2, none), 0u);
}

TEST_F(RxRingTest, EchoWrittenDuringTheDrainIsTakenUpTo1000Characters) {
  Write(1, std::string(999, 'r'));
  int scanned = 0;
  // A remote-command answer written by the scanner on the draining thread, lock held.
  const std::string got = Read(1, [&](int ch, char) {
    if (++scanned != 10) return;
    // The characters drained so far have made room for the six. That gives 999 + 6 = 1005, of
    // which one read takes 1000 and leaves five. The empty status text shows that asking for the
    // lock again on the same thread did not time out.
    for (char c : std::string("ANSWER")) WriteRBuf(state, ch, c, kMarkEcho);
  });
  EXPECT_EQ(got.size(), 1000u);
  EXPECT_EQ(got, std::string(999, 'r') + "A");
  EXPECT_EQ(Read(1), "NSWER");
  EXPECT_EQ(state.status.Text(), "");
}

TEST_F(RxRingTest, EmptyRingIsReadWithoutTheLock) {
  // With a wait this short, any attempt to take the lock would soon time out and leave a message
  // in the status text.
  state.channels[3].Ring.LockWaitMs = 1;
  std::promise<void> release;
  std::promise<void> held;
  std::thread holder([&] {
    state.channels[3].RingLock.Request(1000);
    held.set_value();
    release.get_future().wait();
    state.channels[3].RingLock.Release();
  });
  // Wait until the other thread owns the lock. The checks up to the join use EXPECT, because an
  // ASSERT would return with the thread still joinable, and its destructor would end the program.
  held.get_future().wait();
  EXPECT_EQ(Read(3), "");
  EXPECT_EQ(CheckRBuf(state, 3), 0);
  EXPECT_EQ(state.status.Text(), "");
  release.set_value();
  holder.join();
}

// All three operations run without getting the lock: each reports its own time-out with the
// channel number and still does its work. CheckRBuf asks for the lock here because the ring holds
// a byte, unlike the empty ring above.
TEST_F(RxRingTest, LockTimeOutIsReportedAndTheOperationGoesOn) {
  RxRing& ring = state.channels[2].Ring;
  ring.LockWaitMs = 5;
  std::promise<void> release;
  std::promise<void> held;
  std::thread holder([&] {
    state.channels[2].RingLock.Request(1000);
    held.set_value();
    release.get_future().wait();
    state.channels[2].RingLock.Release();
  });
  held.get_future().wait();

  WriteRBuf(state, 2, 'q', kMarkReceived);
  EXPECT_EQ(state.status.Text(), "WriteRBuf.Request failed. (2)");
  EXPECT_EQ(CheckRBuf(state, 2), 1);
  EXPECT_EQ(state.status.Text(), "CheckRBuf.DosRequestMutexSem failed. (2)");
  EXPECT_EQ(Read(2), "q");
  EXPECT_EQ(state.status.Text(), "ReadRBuf.DosRequestMutexSem failed. (2)");

  release.set_value();
  holder.join();
}

TEST_F(RxRingTest, CountersPerChannel) {
  Write(0, "abc");
  Write(4, "de", kMarkEcho);
  EXPECT_EQ(state.RxByteTotal, 5u);
  EXPECT_EQ(state.channels[0].RxBytes, 3u);
  EXPECT_EQ(state.channels[4].RxBytes, 2u);
  EXPECT_EQ(state.channels[1].RxBytes, 0u);
}

// Channels on either side of the valid range store nothing, count nothing and read as empty and
// not full.
TEST_F(RxRingTest, InvalidChannelIsReported) {
  WriteRBuf(state, 5, 'x', kMarkReceived);
  EXPECT_EQ(state.status.Text(), "WriteRBuf: invalid channel (5)");
  EXPECT_EQ(Read(-1), "");
  EXPECT_EQ(state.status.Text(), "ReadRBuf: invalid channel (-1)");
  EXPECT_EQ(CheckRBuf(state, 9), 0);
  EXPECT_FALSE(RBufFull(state, 9));
  EXPECT_EQ(state.RxByteTotal, 0u);
}

}  // namespace
}  // namespace qvrx
