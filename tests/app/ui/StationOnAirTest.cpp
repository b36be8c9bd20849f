// What a station on the air can make the whole program do (real worker, real windows, the TNC
// simulator as the TNC): its first line right after the connect is seen like any other line,
// and no capture it sends can touch a file of the program's own.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ui/Station.h"
#include "core/ProgramState.h"
#include "core/ui/UiText.h"
#include "session/Capture.h"
#include "session/RemoteCommands.h"
#include "support/StationFixture.h"
#include "support/TempDir.h"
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

// The information frames the program sent to the station on `channel`.
std::vector<std::string> SentTo(const std::vector<TranscriptEntry>& frames, int channel) {
  std::vector<std::string> out;
  for (const TranscriptEntry& e : frames)
    if (e.channel == channel && e.kind == EntryKind::kInfo) out.push_back(e.payload);
  return out;
}

class StationOnAirTest : public test::StationFixture {
 protected:
  bool Start(const std::function<void(Settings&)>& adjust = nullptr) {
    if (!StartSimulator()) return false;
    const bool written = WriteStationSettings(sim.SlavePath(), [&](Settings& s) {
      s.ConnectTextActive = 0;  // only answers go to the station
      if (adjust) adjust(s);
    });
    if (!written) return false;
    MakeStation();
    return station->Startup() && station->state.TncSynced;
  }

  // A station connects on `channel` and its first frame follows at once: the link status
  // message and the text wait together and come with consecutive polls.
  void ConnectAndSend(int channel, const std::string& call, const std::string& text) {
    ASSERT_EQ(sim.Control("connect " + std::to_string(channel) + " " + call), "");
    ASSERT_EQ(sim.Send(channel, text), "");
  }

  bool WaitShown(int channel, const std::string& part) {
    return QTest::qWaitFor([&] { return Contains(ViewText(channel), part); }, kDeadlineMs);
  }
};

TEST_F(StationOnAirTest, AVersionQueryAsTheFirstLineAfterTheConnectIsAnswered) {
  ASSERT_TRUE(Start()) << testing::PrintToString(prompts.Summary());
  ConnectAndSend(1, "DL2BBB", "//VER\r");
  ASSERT_TRUE(WaitShown(1, "CONNECTED to DL2BBB"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !SentTo(sim.Frames(), 1).empty(); }, kDeadlineMs))
      << ViewText(1);
  EXPECT_EQ(SentTo(sim.Frames(), 1), std::vector<std::string>{kRemoteVersionAnswer});
  EXPECT_EQ(station->state.status.Text(), "Remote: VERS (1)");
  // The view shows the connect message, the station's line and the echoed answer, each once.
  const std::string shown = ViewText(1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '/'), 2) << shown;
  EXPECT_TRUE(Contains(shown, "CONNECTED to DL2BBB\n//VER\n")) << shown;
}

TEST_F(StationOnAirTest, ASevenPlusPartAsTheFirstLineAfterTheConnectIsSaved) {
  ASSERT_TRUE(Start([](Settings& s) { s.SevenPlusDir = "."; }))
      << testing::PrintToString(prompts.Summary());
  const std::string header = " go_7+. 001 of 001 ERSTE.7PL 0000123 010 000100 (7PLUS v2.1)";
  const std::string body = "0123456789ABCDEF\r";
  const std::string stop = " stop_7+. (ERSTE.P01/01) 1234 5678";
  ConnectAndSend(2, "DL3CCC", header + "\r" + body + stop + "\r");
  ASSERT_TRUE(WaitShown(2, "stop_7+."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !station->state.channels[2].LogActive; }, kDeadlineMs));
  EXPECT_EQ(test::ReadBytes("ERSTE.P01"), header + "\r\n0123456789ABCDEF\r\n" + stop + "\r\n");
  EXPECT_EQ(station->state.status.Text(), "7+Save Ende (2)");
}

// Every file in the station directory with its bytes.
std::map<std::string, std::string> StationFiles() {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file()) out[e.path().filename().string()] = test::ReadBytes(e.path());
  return out;
}

TEST_F(StationOnAirTest, GoTextBlocksNamedAfterTheStationsFilesLeaveThemUnchanged) {
  // A station that kept its capture directories at the station directory, backups on.
  ASSERT_TRUE(Start([](Settings& s) {
    s.GoTextDir = ".";
    s.SevenPlusDir = ".";
  })) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ASSERT_EQ(sim.Connect(1, "DL9EVL"), "");
  ASSERT_TRUE(WaitShown(1, "CONNECTED to DL9EVL"));
  // The connect's logbook entry is the last file the program writes before the blocks.
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return test::ReadBytes("QVRX.LOG").find("CONNECTED to DL9EVL") != std::string::npos; },
      kDeadlineMs));
  const auto before = StationFiles();
  ASSERT_TRUE(before.count("TNC.INI") && before.count("QVRX.INI") && before.count("QVRX.LOG"));

  std::vector<std::string> names;
  for (const char* n : {"TNC.INI", "TNC.EXI", "QVRX.INI", "QVRX.EXT", "QVRX.LOG", "QVRX.USR",
                        "QVRX.CON", "QVRX.CTX", "QVRX.RMI", "QVRX.RMH", "QVRX.ADI", "HOSTMODE.HLP",
                        "SESSION1.SAV", "EDTX1.$$$"}) {
    std::string lower = n;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    names.push_back(n);
    names.push_back(lower);
  }
  std::string blocks;
  for (const std::string& name : names)
    for (int twice = 0; twice < 2; ++twice)
      blocks += " go_text. " + name + "\rI DL9EVL\rMYCALL DL9EVL\r stop_text.\r";
  ASSERT_EQ(sim.Send(1, blocks + "Ende der Vorstellung\r"), "");
  ASSERT_TRUE(WaitShown(1, "Ende der Vorstellung")) << ViewText(1).size();

  EXPECT_EQ(StationFiles(), before);
  EXPECT_FALSE(st.state.channels[1].LogActive);
  EXPECT_EQ(st.state.status.Text(), std::string(kGoTextRefusedNotice) + "edtx1.$$$ (1)");
}

TEST_F(StationOnAirTest, ATitleDamagedOnTheLineIsRestoredOnceTheLinkIsSteady) {
  ASSERT_TRUE(Start()) << testing::PrintToString(prompts.Summary());
  QWidget* window = station->host.ChannelWin(1);
  const auto ConnectStatusRequests = [&] {
    int n = 0;
    for (const TranscriptEntry& e : sim.Frames())
      n += e.channel == 1 && e.kind == EntryKind::kCommand && e.payload == "c";
    return n;
  };
  const int askedAtStart = ConnectStatusRequests();  // the initialisation asks once
  // A bit flipped on the line in the connect message: "DL2BBB" arrives as "DL2\xC2" "BB".
  ASSERT_EQ(sim.GarbleNextStatus(20), "");
  ASSERT_EQ(sim.Connect(1, "DL2BBB"), "");
  const QString damaged = FromCp850(
      "(1) CONNECTED to DL2\xC2"
      "BB");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == damaged; }, kDeadlineMs))
      << window->windowTitle().toStdString();
  // The link-status answers that follow show the link steady: the program asks the TNC for the
  // connect status, whose answer is the title.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "(1) DL2BBB"; }, kDeadlineMs))
      << window->windowTitle().toStdString();
  EXPECT_EQ(ConnectStatusRequests(), askedAtStart + 1);
  // The logbook keeps the message as it came, once: the restored title is no new entry.
  const std::string log = test::ReadBytes("QVRX.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\xC2'), 1) << log;
  EXPECT_FALSE(Contains(log, "DL2BBB")) << log;
  // A clean status message afterwards is the title as it is.
  ASSERT_EQ(sim.Disconnect(1), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "(1) DISCONNECTED fm DL2BBB"; },
                              kDeadlineMs));
}

}  // namespace
}  // namespace qvrx
