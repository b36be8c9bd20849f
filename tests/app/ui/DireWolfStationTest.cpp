// The whole program over agw: to a real Dire Wolf modem, linked through FIFOs to a second one
// on which a small AGW client plays the remote station.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <optional>
#include <string>

#include "app/ui/Station.h"
#include "hostlink/HostLink.h"
#include "session/RemoteCommands.h"
#include "support/AgwClient.h"
#include "support/DireWolfPair.h"
#include "support/StationFixture.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;

constexpr int kDeadlineMs = 30000;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class DireWolfStationTest : public test::StationFixture {
 protected:
  ~DireWolfStationTest() override { ShutdownIfRunning(); }

  // Bob's side is read in short looks, so that the program's event loop keeps running.
  bool BobGets(const std::string& text) {
    return QTest::qWaitFor([&] { return bob.WaitForText(text, 5ms); }, kDeadlineMs);
  }
  std::optional<tncsim::AgwFrame> BobFrame(char kind) {
    std::optional<tncsim::AgwFrame> f;
    if (!QTest::qWaitFor([&] { return (f = bob.WaitForKind(kind, 5ms)).has_value(); }, kDeadlineMs))
      return std::nullopt;
    return f;
  }

  test::DireWolfPair modems;
  test::AgwClient bob;
};

TEST_F(DireWolfStationTest, AStationOnTheOtherModemConnectsTalksAsksAndLeaves) {
  std::string why;
  // The modems' own calls differ from the stations': connects reach the program only through
  // the call it registered.
  if (!modems.Start("N0CALL-1", "N0CALL-2", 9600, why)) GTEST_SKIP() << "Dire Wolf: " << why;
  ASSERT_TRUE(WriteStationSettings("agw:127.0.0.1:" + std::to_string(modems.PortA())));
  MakeStation();
  ASSERT_TRUE(station->Startup()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ASSERT_TRUE(st.state.TncSynced);

  // The connect text goes to a station whose connect the link-status line saw happen: the
  // program must have seen session 1 without a link first.
  ChannelState& c1 = st.state.channels[1];
  ASSERT_TRUE(QTest::qWaitFor([&] { return c1.PrevLinkState == TncLinkState::kDisconnected; },
                              kDeadlineMs));

  ASSERT_TRUE(bob.Connect(modems.PortB(), why)) << why << "\n" << modems.Log('B');
  ASSERT_TRUE(bob.Put('X', "DL2BBB"));
  auto registered = BobFrame('X');
  ASSERT_TRUE(registered && registered->data == std::string(1, '\1'));
  ASSERT_TRUE(bob.Put('C', "DL2BBB", "DL1ABC"));
  std::optional<tncsim::AgwFrame> connected;
  const bool answered = QTest::qWaitFor(
      [&] {
        connected = bob.WaitFor(
            [](const tncsim::AgwFrame& f) { return f.kind == 'C' || f.kind == 'd'; }, 5ms);
        return connected.has_value();
      },
      kDeadlineMs);
  ASSERT_TRUE(answered && connected.has_value()) << modems.Log('A');
  ASSERT_EQ(connected->kind, 'C') << connected->data;
  EXPECT_TRUE(Contains(connected->data, "CONNECTED With Station DL1ABC"));

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return c1.LinkState == TncLinkState::kInfoTransfer &&
               Contains(c1.ConnectStatusText.Get(), "CONNECTED to DL2BBB");
      },
      kDeadlineMs))
      << c1.ConnectStatusText.Get();
  // The connect text of data/station reaches the station, its lines ending in CR.
  const std::string ctx = test::ReadBytes("QVRX.CTX");
  const std::string firstLine = ctx.substr(0, ctx.find_first_of("\r\n"));
  ASSERT_FALSE(firstLine.empty());
  EXPECT_TRUE(BobGets(firstLine + "\r")) << bob.Received();
  // A remote command waits for no text being sent: the whole connect text goes out first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c1.SendActive; }, kDeadlineMs));

  // Text both ways.
  ASSERT_TRUE(bob.Put('D', "DL2BBB", "DL1ABC", "Hallo Quorvex, hier Bob.\r", 0xF0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Contains(ViewText(1), "Hallo Quorvex, hier Bob."); },
                              kDeadlineMs))
      << ViewText(1);
  HostLink(st.state, tones).SendHostData(1, "Hallo Bob!\r", 0);
  EXPECT_TRUE(BobGets("Hallo Bob!\r")) << bob.Received();

  // A remote command is answered.
  ASSERT_TRUE(bob.Put('D', "DL2BBB", "DL1ABC", "//VER\r", 0xF0));
  EXPECT_TRUE(BobGets(kRemoteVersionAnswer)) << bob.Received();

  // The monitor shows the frames heard and our own.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const std::string m = ViewText(0);
        return Contains(m, "fm DL2BBB to DL1ABC ctl SABM") &&
               Contains(m, "fm DL1ABC to DL2BBB ctl UA-") &&
               Contains(m, "fm DL2BBB to DL1ABC ctl I");
      },
      kDeadlineMs))
      << ViewText(0);

  // Bob leaves; the logbook has it.
  ASSERT_TRUE(bob.Put('d', "DL2BBB", "DL1ABC"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Contains(test::ReadBytes("QVRX.LOG"), "(1) DISCONNECTED fm DL2BBB"); },
      kDeadlineMs))
      << test::ReadBytes("QVRX.LOG");
  EXPECT_TRUE(BobFrame('d').has_value());
}

}  // namespace
}  // namespace qvrx
