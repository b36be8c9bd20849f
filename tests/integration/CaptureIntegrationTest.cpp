// A 7plus part sent by a station on the simulator reaches its file through the whole chain:
// the serial worker stores the frames in the ring, the real fetch drains it and the scanner
// writes the block, which arrives in many small frames over many fetches.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "session/Fetch.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WorkerOnSimulator.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  return test::WaitFor(done, timeout);
}

class CaptureAgainstSimulator : public ::testing::Test, protected test::WorkerOnSimulator {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWorker(error)) << error;
    view.SetTextLimit(state.channels[1].TextLimit);
  }
  void TearDown() override { StopWorker(); }

  test::ScopedTempDir dir;
  HostLink link{state, tones};
  MemoryTextView view;
  test::ShownFrame frame;
};

TEST_F(CaptureAgainstSimulator, ASevenPlusPartArrivingInPiecesIsSavedWhole) {
  ASSERT_EQ(sim.Control("set paclen 40"), "");
  ASSERT_EQ(sim.Connect(1, "DL2BBB"), "");

  const std::string header = " go_7+. 003 of 012 ARCHIV.7PL 0012345 010 001234 (7PLUS v2.1)";
  std::string body;
  for (int i = 0; i < 8; ++i)
    body += std::string(60, static_cast<char>('A' + i)) + "\x84" + std::to_string(i) + "\r";
  const std::string stop = " stop_7+. (ARCHIV.P03/0C) 1234 5678 [...]";
  ASSERT_EQ(sim.Send(1, "Hier Teil 3:\r" + header + "\r" + body + stop + "\rEnde\r"), "");

  // A new station's 7plus folder is made at the first capture.
  ASSERT_FALSE(std::filesystem::exists("7plus"));
  // The program's fetch loop: poll the channel, then drain its ring into the view.
  const ChannelState& c = state.channels[1];
  int fetchesInBlock = 0;
  bool sawFlushedHeader = false;
  DefaultFetchTaps taps(state);  // the program's scanner
  ASSERT_TRUE(WaitUntil([&] {
    link.SendHostCmd(1, "G", 0);
    std::this_thread::sleep_for(5ms);
    const bool before = c.SevenPlusActive;
    const int n = FetchText(state, 1, view, frame, tones, taps);
    if (n > 0 && (before || c.SevenPlusActive)) ++fetchesInBlock;
    if (c.SevenPlusActive && !sawFlushedHeader) {
      // Still open, yet what was received is on disk.
      sawFlushedHeader = test::ReadBytes("7plus/ARCHIV.P03").starts_with(header + "\r\n");
    }
    return view.Text().find("Ende") != std::string::npos;
  })) << view.Text();

  EXPECT_GE(fetchesInBlock, 3);
  EXPECT_TRUE(sawFlushedHeader);
  EXPECT_FALSE(c.SevenPlusActive);
  EXPECT_FALSE(c.LogActive);
  EXPECT_EQ(c.SevenPlusPart, 3);
  EXPECT_EQ(c.SevenPlusParts, 12);
  std::string expected = header + "\r\n";
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t cr = body.find('\r', at);
    expected += body.substr(at, cr - at) + "\r\n";
    at = cr + 1;
  }
  expected += stop + "\r\n";
  EXPECT_EQ(test::ReadBytes("7plus/ARCHIV.P03"), expected);
  EXPECT_EQ(state.status.Text(), "7+Save Ende (1)");
  // The view shows everything, the block included.
  EXPECT_NE(view.Text().find(header), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("7plus/ARCHIV.$03"));
}

}  // namespace
}  // namespace qvrx
