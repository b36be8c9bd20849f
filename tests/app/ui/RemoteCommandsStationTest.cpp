// Remote commands end to end: a station on the TNC simulator sends command lines to session 1 of
// the whole program (real worker, real windows), and the simulator records exactly which frames
// come back: the answers, the quiet file sends, the disconnect, and nothing for a line that is
// no command.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/Station.h"
#include "control/AsciiSend.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "hostlink/HostLink.h"
#include "session/RemoteCommands.h"
#include "session/ui/ChannelWindow.h"
#include "support/StationFixture.h"
#include "tnc/Text.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;
using tncsim::EntryKind;
using tncsim::TranscriptEntry;

constexpr int kDeadlineMs = 15000;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The view shows a carriage return as a line feed.
std::string AsShown(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// What the simulator got for the station on channel 1: its information frames ("I ...") and
// the disconnect command ("D").
std::vector<std::string> StationFrames(const std::vector<TranscriptEntry>& frames) {
  std::vector<std::string> out;
  for (const TranscriptEntry& e : frames) {
    if (e.channel != 1) continue;
    if (e.kind == EntryKind::kInfo) out.push_back("I " + e.payload);
    if (e.kind == EntryKind::kCommand && (e.payload == "D" || e.payload == "d")) out.push_back("D");
  }
  return out;
}

// The frames the quiet send of `name` makes, as the ASCII send cuts the file.
std::vector<std::string> FileFrames(const std::string& name, int frameMax) {
  std::vector<std::string> out;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "rb"));
  for (;;) {
    AsciiFrame f = BuildAsciiFrame(file.get(), frameMax);
    if (!f.text.empty()) out.push_back("I " + f.text);
    if (f.atEnd) return out;
  }
}

class RemoteCommandsStationTest : public test::StationFixture {
 protected:
  bool Start() {
    if (!StartSimulator()) return false;
    const bool written = WriteStationSettings(sim.SlavePath(), [](Settings& s) {
      s.ConnectTextActive = 0;  // only the answers go to the station
      s.Channel[1].AsciiRate = 255;
    });
    if (!written) return false;
    MakeStation();
    return station->Startup() && station->state.TncSynced;
  }

  // The station sends `line`; waits until the session shows it and the station has got
  // `expected` more frames; returns everything the station got since `from`.
  std::vector<std::string> Exchange(const std::string& line, std::size_t expected) {
    const std::size_t from = StationFrames(sim.Frames()).size();
    const std::size_t shown = ViewText(1).size();
    EXPECT_EQ(sim.SendLine(1, line), "");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Contains(ViewText(1).substr(shown), AsShown(line + "\r")); }, kDeadlineMs))
        << line;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return StationFrames(sim.Frames()).size() >= from + expected; }, kDeadlineMs))
        << line << ": " << testing::PrintToString(StationFrames(sim.Frames()));
    const auto all = StationFrames(sim.Frames());
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
};

TEST_F(RemoteCommandsStationTest, AStationsCommandsAreAnsweredFrameByFrame) {
  ASSERT_TRUE(Start()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ChannelState& c1 = st.state.channels[1];
  // Time stamps on the link messages and eight digipeaters make two connect texts that do not
  // fit one frame together.
  HostLink(st.state, tones).SendHostCmd(0, "K 1", 0);
  ASSERT_TRUE(sim.WaitForCommand("K 1", std::chrono::milliseconds(kDeadlineMs)));
  const std::string via =
      " via DB0AAA-15,DB0BBB-15,DB0CCC-15,DB0DDD-15,DB0EEE-15,DB0FFF-15,"
      "DB0GGG-15,DB0HHH-15";
  ASSERT_EQ(sim.Control("connect 2 DL7GGG-15" + via), "");
  ASSERT_EQ(sim.Control("connect 1 DL4DDD-15" + via), "");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return c1.LinkState == TncLinkState::kInfoTransfer &&
               Contains(c1.ConnectStatusText.Get(), "CONNECTED to DL4DDD") &&
               Contains(st.state.channels[2].ConnectStatusText.Get(), "CONNECTED to DL7GGG");
      },
      kDeadlineMs))
      << c1.ConnectStatusText.Get();
  // The station greets first, as stations do (StationOnAirTest has a command as the first line).
  const std::size_t greetAt = ViewText(1).size();
  ASSERT_EQ(sim.SendLine(1, "Hallo, hier ist Dieter."), "");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Contains(ViewText(1).substr(greetAt), "Hallo, hier ist Dieter.\n"); },
      kDeadlineMs));
  std::vector<std::string> expectedAll;
  auto expect = [&](const std::string& line, const std::vector<std::string>& frames) {
    EXPECT_EQ(Exchange(line, frames.size()), frames) << line;
    expectedAll.insert(expectedAll.end(), frames.begin(), frames.end());
  };

  // //RI rings and sends nothing.
  const std::size_t tonesBefore = tones.Played().size();
  expect("//RI", {});
  EXPECT_EQ(st.state.status.Text(), "Remote: RING (1)");
  {
    const auto played = tones.Played();
    const std::vector<std::pair<int, int>> ring{{2000, 80}, {1600, 80}, {2000, 80},
                                                {1600, 80}, {2000, 80}, {1600, 80}};
    EXPECT_NE(std::search(played.begin() + static_cast<std::ptrdiff_t>(tonesBefore), played.end(),
                          ring.begin(), ring.end()),
              played.end());
  }

  // //VER, answered with echo: the answer shows in the session.
  const std::string version = std::string("I ") + kRemoteVersionAnswer;
  expect("//VER", {version});
  EXPECT_EQ(st.state.status.Text(), "Remote: VERS (1)");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Contains(ViewText(1), AsShown("//VER\r" + std::string(kRemoteVersionAnswer))); },
      kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(1));

  // //CS: three blocks; the middle one is longer than a frame and goes out in two.
  const std::string block2 =
      c1.ConnectStatusText.Get() + "\r" + st.state.channels[2].ConnectStatusText.Get() + "\r";
  ASSERT_GT(block2.size(), 256u) << block2;
  const std::string block3 = st.state.channels[3].ConnectStatusText.Get() + "\r" +
                             st.state.channels[4].ConnectStatusText.Get() + "\r";
  expect("//cs", {std::string("I ") + kRemoteStatusTitle, "I " + block2.substr(0, 256),
                  "I " + block2.substr(256), "I " + block3});
  EXPECT_EQ(st.state.status.Text(), "Remote: CSTAT (1)");

  // //I and //H: the answer files as quiet ASCII sends, one after the other.
  const int frameMax = st.state.settings.AsciiFrameMax;
  for (const auto& [line, file] :
       {std::pair<std::string, std::string>{"//I", "QVRX.RMI"}, {"//h", "QVRX.RMH"}}) {
    prompts.shown.clear();
    expect(line, FileFrames(file, frameMax));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c1.SendActive; }, kDeadlineMs));
    // Quiet: no notice of the send's end, whose title would be the file.
    EXPECT_TRUE(std::none_of(prompts.shown.begin(), prompts.shown.end(), [&](const auto& shown) {
      return shown.title == file;
    })) << testing::PrintToString(prompts.Summary());
  }

  // An unknown command, a line that starts with a blank, and a line holding two commands.
  expect("//X", {std::string("I ") + kRemoteUnknownAnswer});
  expect(" //Q", {});
  const std::size_t ringsBefore = tones.Played().size();
  expect("//RI und //VER", {version});
  EXPECT_GE(tones.Played().size(), ringsBefore + 6);

  // //q in lower case: the 73 text, then the disconnect.
  expect("//q", {"I \r73 de DL1ABC !\r", "D"});
  EXPECT_EQ(st.state.status.Text(), "Remote: QUIT (1)");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Contains(ViewText(1), "DISCONNECTED fm DL4DDD"); }, kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(1));

  // Nothing else ever went to the station.
  EXPECT_EQ(StationFrames(sim.Frames()), expectedAll);

  station->host.ConfirmExit();
  EXPECT_EQ(RunAndShutdown(), 0);
}

}  // namespace
}  // namespace qvrx
