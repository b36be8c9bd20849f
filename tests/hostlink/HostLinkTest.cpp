/*
 * Drives the sending side of HostLink against a real ProgramState and a recorder for beeps.
 * Commands, data and raw requests go into the transmit queue, and the tests take the frames out
 * again to compare header, payload and order. The other results are read from the status text, the
 * recorded tones, and each channel's ring and poll state, all of which live in objects shared by
 * the whole fixture. Some tests therefore empty the queue or ring between steps, so that a later
 * check sees only its own step. The tests with threads use beeps or joins to know when the shared
 * state may be looked at.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "platform/Tones.h"
#include "support/RecordingTones.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

using Tone = std::pair<int, int>;

class HostLinkTest : public ::testing::Test {
 protected:
  // Keeps the waits on a full queue short, so a test that runs through all of them ends quickly.
  // Tests that need a producer held in its wait set a much larger value.
  HostLinkTest() { state.TxQueue.FullWaitMs = 1; }

  std::vector<TxFrame> TakeAll() {
    std::vector<TxFrame> frames;
    TxFrame out;
    while (state.TxQueue.Take(out)) frames.push_back(out);
    return frames;
  }
  // Fills up to whatever capacity the queue has. The assertion also ends the loop if a write is
  // refused, but it leaves only this helper, not the calling test.
  void FillQueue() {
    while (!state.TxQueue.IsFull())
      ASSERT_EQ(link.WriteFrameBuf(kKindFrame, 0, kCodeCommand, 0, "g"), 1);
  }
  // The ring of a channel, drained: its text (zero bytes kept) and the marks.
  std::pair<std::string, std::string> Ring(int channel) {
    RxRing& ring = state.channels[channel].Ring;
    std::string text, marks;
    // Steps modulo the ring size so that text running over the end of the ring is read in one
    // piece. The walk consumes nothing, so it has to come before ReadRBuf, which empties the ring
    // for the next check.
    for (std::uint32_t i = ring.ReadIndex(); i != ring.WriteIndex(); i = (i + 1) % kRxRingSize) {
      text += static_cast<char>(ring.DataAt(i));
      marks += static_cast<char>('0' + ring.MarkAt(i));
    }
    std::array<char, kReadBufSize> buf;
    ReadRBuf(state, channel, buf);
    return {text, marks};
  }
  // Waits (bounded) until the producer has started `n` beeps.
  void WaitForTones(std::size_t n) {
    ASSERT_TRUE(test::WaitFor([&] { return tones.Played().size() >= n; }, std::chrono::seconds(30)))
        << tones.Played().size();
  }

  // The link is built from references to the state and the tones, so both must be declared before
  // it.
  ProgramState state;
  RecordingTones tones;
  HostLink link{state, tones};
};

TEST_F(HostLinkTest, FrameHeaders) {
  struct Case {
    bool command;
    int channel;
    std::string text;
    // The length byte is the text length minus one, which lets 1 to 256 bytes fit in one byte: "l"
    // gives 0, three bytes give 2, 256 bytes give 255.
    int code, lenByte;
  };
  const std::vector<Case> cases{
      {true, 2, "l", 1, 0},
      {true, 0, std::string(256, 'x'), 1, 255},
      {false, 3, "a", 0, 0},
      {false, 4, std::string(256, 'y'), 0, 255},
      {false, 1, std::string("a\0b", 3), 0, 2},  // a zero byte travels as payload
  };
  for (const Case& c : cases) {
    if (c.command)
      link.SendHostCmd(c.channel, c.text, 0);
    else
      link.SendHostData(c.channel, c.text, 0);
    const auto frames = TakeAll();
    ASSERT_EQ(frames.size(), 1u) << c.text;
    EXPECT_EQ(frames[0].Kind, kKindFrame);
    EXPECT_EQ(frames[0].Channel, c.channel);
    EXPECT_EQ(frames[0].Code, c.code);
    EXPECT_EQ(frames[0].LenByte, c.lenByte);
    EXPECT_EQ(frames[0].FrameBytes(), c.text);
    // A zero byte follows the payload even at the full 256 bytes.
    EXPECT_EQ(frames[0].Payload[c.text.size()], '\0');
  }
  EXPECT_EQ(state.status.Text(), "");
}

TEST_F(HostLinkTest, WriteFrameBufStoresControlRequests) {
  EXPECT_EQ(link.WriteFrameBuf(kKindHostModeOn, 0, 0, 0, ""), 1);
  EXPECT_EQ(link.WriteFrameBuf(300 + kKindResync, 0, 0, 0, ""), 1);  // stored as one byte
  const auto frames = TakeAll();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Kind, kKindHostModeOn);
  // 300 leaves 44 modulo 256, so the stored kind is kKindResync plus 44, again cut to a byte.
  EXPECT_EQ(frames[1].Kind, (300 + kKindResync) % 256);
  EXPECT_EQ(frames[0].Payload[0], '\0');
}

TEST_F(HostLinkTest, FullQueueWaitsFiveTimesWithTwoTonesThenRefuses) {
  FillQueue();
  EXPECT_EQ(state.TxQueue.Waiting(), 149);
  EXPECT_EQ(link.WriteFrameBuf(kKindFrame, 1, kCodeCommand, 0, "l"), 0);
  // Two tones for each of the five waits make ten entries.
  const std::vector<Tone> fiveWaits{{2000, 50}, {2200, 50}, {2000, 50}, {2200, 50}, {2000, 50},
                                    {2200, 50}, {2000, 50}, {2200, 50}, {2000, 50}, {2200, 50}};
  EXPECT_EQ(tones.Played(), fiveWaits);
  EXPECT_EQ(state.status.Text(), "WriteFrameBuf QUEUE FULL ! (0)");
  EXPECT_EQ(state.TxQueue.Waiting(), 149);
}

TEST_F(HostLinkTest, SendersReportAFullQueueAndEchoNothing) {
  FillQueue();
  const PollLevel pollState = state.channels[2].PollState;
  link.SendHostCmd(2, "l", 1);
  EXPECT_EQ(state.status.Text(), "SendHostCmd: TxFrame-Queue full ! (0)");
  link.SendHostData(2, "Hallo\r", 1);
  EXPECT_EQ(state.status.Text(), "SendHostData: TxFrame-Queue full ! (0)");
  // Two refused sends with ten tones each: both went through all five waits.
  EXPECT_EQ(tones.Played().size(), 20u);
  EXPECT_EQ(CheckRBuf(state, 2), 0);
  EXPECT_EQ(state.channels[2].PollState.load(), pollState);
}

TEST_F(HostLinkTest, EntryTakenDuringTheWaitsIsStoredWithoutReport) {
  state.TxQueue.FullWaitMs = 600000;  // only a take can end the wait in time
  FillQueue();
  auto producer = std::async(
      std::launch::async, [&] { return link.WriteFrameBuf(kKindFrame, 1, kCodeCommand, 0, "X"); });
  // The first pair of tones shows that the producer has met the full queue and is in its first
  // wait; taking an entry earlier would let it store without waiting.
  WaitForTones(2);
  TxFrame out;
  ASSERT_TRUE(state.TxQueue.Take(out));
  ASSERT_EQ(producer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(producer.get(), 1);
  EXPECT_EQ(tones.Played().size(), 2u);
  EXPECT_EQ(state.status.Text(), "");
  const auto frames = TakeAll();
  // One of the 149 entries was taken and "X" took its place at the end.
  ASSERT_EQ(frames.size(), 149u);
  EXPECT_EQ(frames.back().FrameBytes(), "X");
}

TEST_F(HostLinkTest, InterruptedWaitRefusesTheRequest) {
  state.TxQueue.FullWaitMs = 600000;
  FillQueue();
  auto producer = std::async(
      std::launch::async, [&] { return link.WriteFrameBuf(kKindFrame, 1, kCodeCommand, 0, "X"); });
  WaitForTones(2);
  state.TxQueue.InterruptWaits();
  ASSERT_EQ(producer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // No entry became free, so an interrupted wait ends with the same result and status text as five
  // expired ones.
  EXPECT_EQ(producer.get(), 0);
  EXPECT_EQ(state.status.Text(), "WriteFrameBuf QUEUE FULL ! (0)");
}

TEST_F(HostLinkTest, LongDataGoesOutInPiecesOfAtMost256InOrder) {
  const std::map<std::size_t, std::vector<std::size_t>> pieces{
      {256, {256}}, {257, {256, 1}}, {600, {256, 256, 88}}};
  for (const auto& [length, expectedSizes] : pieces) {
    std::string text;
    // 256 is no multiple of 26, so the second piece starts with 'W' and not 'A'; swapped or
    // repeated pieces would show in the joined text.
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    link.SendHostData(3, text, 1);
    const auto frames = TakeAll();
    std::string joined;
    std::vector<std::size_t> sizes;
    for (const TxFrame& f : frames) {
      EXPECT_EQ(f.Channel, 3);
      EXPECT_EQ(f.Code, kCodeInfo);
      EXPECT_EQ(f.LenByte + 1u, f.FrameBytes().size());
      sizes.push_back(f.FrameBytes().size());
      joined += f.FrameBytes();
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(sizes, expectedSizes);
    const auto [echo, marks] = Ring(3);
    EXPECT_EQ(echo, text);
    EXPECT_EQ(marks, std::string(length, '1'));
  }
}

TEST_F(HostLinkTest, PiecesOfALongTextStayTogetherBetweenOtherProducers) {
  const std::string text(2000, 'd');  // eight frames
  auto commands = std::async(std::launch::async, [&] {
    // 120 commands and 8 data frames make 128, below the 149 places, so no producer meets a full
    // queue.
    for (int i = 0; i < 120; ++i) link.SendHostCmd(1, "g", 0);
  });
  link.SendHostData(2, text, 0);
  commands.get();
  const auto frames = TakeAll();
  ASSERT_EQ(frames.size(), 128u);
  std::vector<int> infoAt;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i)
    if (frames[i].Code == kCodeInfo) infoAt.push_back(i);
  ASSERT_EQ(infoAt.size(), 8u);
  // A distance of 7 between the first and last of eight frames leaves no room for a command among
  // them.
  EXPECT_EQ(infoAt.back() - infoAt.front(), 7);
}

TEST_F(HostLinkTest, LongDataStopsAtAFullQueueAndEchoesWhatWasQueued) {
  // Leaves two places free: the pieces of 'a' and 'b' fit, the ten 'c' are refused.
  for (int i = 0; i < 147; ++i) link.WriteFrameBuf(kKindFrame, 0, kCodeCommand, 0, "g");
  const std::string text = std::string(256, 'a') + std::string(256, 'b') + std::string(10, 'c');
  link.SendHostData(4, text, 1);
  EXPECT_EQ(state.status.Text(), "SendHostData: TxFrame-Queue full ! (0)");
  const auto frames = TakeAll();
  ASSERT_EQ(frames.size(), 149u);
  EXPECT_EQ(frames[147].FrameBytes(), std::string(256, 'a'));
  EXPECT_EQ(frames[148].FrameBytes(), std::string(256, 'b'));
  EXPECT_EQ(Ring(4).first, text.substr(0, 512));
  // A partly queued text still sets the poll state, unlike one refused from its first piece.
  EXPECT_EQ(state.channels[4].PollState.load(), PollLevel::kBusy);
}

TEST_F(HostLinkTest, OverlongCommandIsRefused) {
  // One byte over the limit: a command is refused whole, where data would be split.
  link.SendHostCmd(1, std::string(257, 'c'), 1);
  EXPECT_TRUE(state.TxQueue.IsEmpty());
  EXPECT_EQ(state.status.Text(), "SendHostCmd: Command too long ! (257)");
  EXPECT_EQ(CheckRBuf(state, 1), 0);
}

TEST_F(HostLinkTest, EmptyTextIsNotSent) {
  const PollLevel pollState = state.channels[1].PollState;
  link.SendHostCmd(1, "", 1);
  link.SendHostData(1, "", 1);
  EXPECT_TRUE(state.TxQueue.IsEmpty());
  EXPECT_EQ(CheckRBuf(state, 1), 0);
  EXPECT_EQ(state.channels[1].PollState.load(), pollState);
  EXPECT_EQ(state.status.Text(), "");
}

TEST_F(HostLinkTest, InvalidChannelIsRefused) {
  // Channels 0 to 4 are valid; 5 and -1 are the nearest values outside.
  link.SendHostCmd(5, "l", 1);
  EXPECT_EQ(state.status.Text(), "SendHostCmd: invalid channel (5)");
  link.SendHostData(-1, "x", 1);
  EXPECT_EQ(state.status.Text(), "SendHostData: invalid channel (-1)");
  EXPECT_TRUE(state.TxQueue.IsEmpty());
}

TEST_F(HostLinkTest, CommandEcho) {
  const PollLevel pollState = state.channels[2].PollState;
  link.SendHostCmd(2, "l", 1);
  EXPECT_EQ(Ring(2), std::make_pair(std::string("* l\n"), std::string("1111")));
  link.SendHostCmd(2, "l", 0);
  EXPECT_EQ(Ring(2).first, "");
  EXPECT_EQ(state.channels[2].PollState.load(), pollState);  // commands leave the poll state alone
  // The echo argument decides only about the ring; both commands were queued.
  EXPECT_EQ(TakeAll().size(), 2u);
}

TEST_F(HostLinkTest, DataEchoAndPollState) {
  state.channels[3].PollState = PollLevel::kStandby;
  link.SendHostData(3, "Hallo\r", 0);
  EXPECT_EQ(Ring(3).first, "");
  EXPECT_EQ(state.channels[3].PollState.load(), PollLevel::kStandby);
  link.SendHostData(3, "Hallo\r", 1);
  EXPECT_EQ(Ring(3), std::make_pair(std::string("Hallo\r"), std::string("111111")));
  EXPECT_EQ(state.channels[3].PollState.load(), PollLevel::kBusy);
  // Only the echoed call counts, with its six bytes; the first call added nothing.
  EXPECT_EQ(state.RxByteTotal, 6u);
  EXPECT_EQ(state.channels[3].RxBytes, 6u);
}

TEST_F(HostLinkTest, OversizedPayloadIsRefusedByWriteFrameBuf) {
  EXPECT_EQ(link.WriteFrameBuf(kKindFrame, 1, kCodeInfo, 255, std::string(260, 'p')), 0);
  EXPECT_EQ(state.status.Text(), "WriteFrameBuf: payload too long (260)");
  // WriteFrameBuf takes up to 259 bytes, more than the 256 of the senders, and does not compare
  // the payload with the length byte. A payload that is too long is refused at once, without waits
  // or tones.
  EXPECT_EQ(link.WriteFrameBuf(kKindFrame, 1, kCodeInfo, 255, std::string(259, 'p')), 1);
  EXPECT_TRUE(tones.Played().empty());
}

TEST_F(HostLinkTest, EachProducerKeepsItsOrderWithAConsumerRunning) {
  state.TxQueue.FullWaitMs = 500;  // the consumer frees entries, waits end early
  constexpr int kProducers = 4, kPerProducer = 400;
  std::atomic<bool> done{false};
  std::map<int, std::vector<int>> seen;
  std::thread consumer([&] {
    TxFrame out;
    // The flag is set only after all producers are joined, and the loop then runs until the queue
    // is empty, so no frame is left behind. The map belongs to this thread until it is joined.
    while (!done || !state.TxQueue.IsEmpty())
      if (state.TxQueue.WaitTake(out, 5)) {
        const std::string text(out.FrameBytes());
        // "B17" is stored as number 17 under key 1.
        seen[text[0] - 'A'].push_back(std::stoi(text.substr(1)));
      }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&, p] {
      for (int n = 0; n < kPerProducer; ++n)
        link.SendHostCmd(p, std::string(1, static_cast<char>('A' + p)) + std::to_string(n), 0);
    });
  for (auto& t : producers) t.join();
  done = true;
  consumer.join();
  EXPECT_EQ(state.status.Text(), "");
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kProducers));
  for (const auto& [p, numbers] : seen) {
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kPerProducer)) << p;
    // Number n at position n rules out loss, repeats and reordering within a producer; the order
    // between producers is left open.
    for (int n = 0; n < kPerProducer; ++n) ASSERT_EQ(numbers[n], n) << "producer " << p;
  }
}

}  // namespace
}  // namespace qvrx
