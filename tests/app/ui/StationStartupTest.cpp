// The whole program against the TNC simulator over a pty: what start-up sends to the TNC, and
// how a TNC that goes silent is brought back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "app/ui/Station.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "platform/Tones.h"
#include "support/FastSleeper.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ShortTimeoutLine.h"
#include "support/TempDir.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

// The command payloads the program sent, polls ("g") left out, each with its channel.
std::vector<std::string> Commands(const tncsim::Simulator& sim) {
  std::vector<std::string> out;
  for (const auto& e : sim.Frames()) {
    if (e.kind != tncsim::EntryKind::kCommand || e.payload == "g") continue;
    out.push_back(std::to_string(e.channel) + ":" + e.payload);
  }
  return out;
}

// True when `wanted` appears in `seen` in this order (other entries may come between).
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted,
             std::string* missing) {
  std::size_t i = 0;
  for (const auto& s : seen) {
    if (i < wanted.size() && s == wanted[i]) ++i;
  }
  if (i < wanted.size() && missing) *missing = wanted[i];
  return i == wanted.size();
}

class StationStartupTest : public ::testing::Test {
 protected:
  StationStartupTest() {
    test::EnsureApp();
    EXPECT_TRUE(sim.StartPty());
    names.Set(2, sim.SlavePath());
    Settings s;
    SetDefaults(s, 1024, 768);
    s.MyCall = "DL1ABC";
    s.MaxReadRetries = 2;
    EXPECT_TRUE(WriteSettingsFile("QVRX.INI", s, nullptr));
    std::ofstream("TNC.INI", std::ios::binary) << "# Parameter\r\n\r\nM USIC\r\nY 4\r\n";
    std::ofstream("TNC.EXI", std::ios::binary) << "M N\r\n";
    for (const char* f : {"QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
      std::ofstream(f) << "x\r\n";
    }
  }
  ~StationStartupTest() override { sim.Stop(); }

  test::ScopedTempDir dir;
  tncsim::Simulator sim;
  ComNames names;
  ScriptedPrompts prompts;
  RecordingTones tones;
  // The worker's and the shutdown's pauses run ten times faster.
  test::FastSleeper sleeper{10};
};

TEST_F(StationStartupTest, StartUpSwitchesIntoHostModeAndInitialisesTheTncInOrder) {
  Station station(names, prompts, tones, nullptr, sleeper);
  test::UseShortTimeouts(station.port);
  // The initialisation dialog runs modally inside the start-up and closes itself when done.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { station.state.InitAbort = true; });
  guard.start(20000);
  ASSERT_TRUE(station.Startup());
  guard.stop();
  ASSERT_TRUE(station.state.TncSynced) << station.state.status.Text();
  EXPECT_EQ(station.state.status.Text(), "TNC Sync i.O. (0)");

  // Terminal mode first: the escape byte, then the switch command.
  const auto transcript = sim.Transcript();
  std::string terminal;
  for (const auto& e : transcript) {
    if (e.kind == tncsim::EntryKind::kTerminal) terminal += e.raw;
    if (e.IsFrame()) break;
  }
  EXPECT_NE(terminal.find("\x1b"), std::string::npos);
  EXPECT_NE(terminal.find("JHOST 1\r"), std::string::npos);

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto c = Commands(sim);
        return std::count(c.begin(), c.end(), "4:l") >= 1;
      },
      15000));
  const auto commands = Commands(sim);
  std::string missing;
  // The clock commands carry the time and the date: check them by their form.
  std::vector<std::string> ordered;
  for (const auto& c : commands) {
    ordered.push_back(c.rfind("0:K ", 0) == 0
                          ? (c.find(':', 4) != std::string::npos ? "0:K time" : "0:K date")
                          : c);
  }
  EXPECT_TRUE(InOrder(ordered,
                      {"0:jhost", "0:M USIC", "0:Y 4", "0:K time", "0:K date", "0:I DL1ABC", "1:c",
                       "2:c", "3:c", "4:c", "1:l", "2:l", "3:l", "4:l"},
                      &missing))
      << "missing or out of order: " << missing;
  // The comment line and the empty line of TNC.INI were not sent.
  for (const auto& c : commands) EXPECT_EQ(c.find('#'), std::string::npos) << c;

  // The session titles come from the connect-status answers.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return station.host.ChannelWin(3)->windowTitle() == "(3) CHANNEL NOT CONNECTED"; },
      15000));

  // Polls follow: every channel is asked for its text.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        std::set<int> polled;
        for (const auto& e : sim.Frames()) {
          if (e.payload == "g") polled.insert(e.channel);
        }
        return polled.size() == 5;
      },
      15000));
  station.host.ConfirmExit();
  EXPECT_EQ(station.RunAndShutdown(), 0);
}

TEST_F(StationStartupTest, ASilentTncIsResynchronisedAndPollingResumes) {
  Station station(names, prompts, tones, nullptr, sleeper);
  test::UseShortTimeouts(station.port);
  ASSERT_TRUE(station.Startup());
  ASSERT_TRUE(station.state.TncSynced)
      << station.state.status.Text() << " / " << testing::PrintToString(prompts.Summary());

  // Watch for the lost sync and the resynchronisation dialog while it is up: both are
  // passing states that a wait between event batches could miss.
  std::set<QString> titles;
  bool lost = false;
  std::string statusAtLoss;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!lost && !station.state.TncSynced) {
      lost = true;
      statusAtLoss = station.state.status.Text();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) titles.insert(modal->windowTitle());
  });
  watch.start(20);

  sim.Silence(1.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lost; }, 15000));
  EXPECT_EQ(statusAtLoss.rfind("TNC no", 0), 0u) << statusAtLoss;
  const std::size_t framesAtLoss = sim.Frames().size();
  ASSERT_TRUE(QTest::qWaitFor([&] { return station.state.TncSynced.load(); }, 30000));
  EXPECT_TRUE(titles.count("TNC resynchronisieren")) << "the resync dialog was not shown";

  // The 400/200 Hz warning sounded when the sync was lost.
  const auto played = tones.Played();
  EXPECT_NE(std::find(played.begin(), played.end(), std::make_pair(400, 50)), played.end());

  // Polling resumes.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto frames = sim.Frames();
        for (std::size_t i = framesAtLoss; i < frames.size(); ++i) {
          if (frames[i].payload == "g") return true;
        }
        return false;
      },
      15000));
  watch.stop();
  station.host.ConfirmExit();
  EXPECT_EQ(station.RunAndShutdown(), 0);
}

}  // namespace
}  // namespace qvrx
