// Simulated stations: link status messages, received data, our connects and disconnects,
// monitor frames, and the station behaviours scenarios rely on.
#include "EngineHarness.h"

namespace tncsim::test {
namespace {

// Each test gets a new Harness already in host mode and with its own call set, so no link, queue
// or setting carries over from another test.
class Stations : public ::testing::Test {
 protected:
  void SetUp() override {
    h.EnterHostMode();
    h.Cmd(0, "I DL1AAA");
  }
  Harness h;
};

TEST_F(Stations, IncomingConnectDataAndDisconnectArriveOnePerPollInOrder) {
  h.Do("connect 1 DL2BBB");
  h.Do("send 1 Hello from A");
  h.Do("bell 1");
  h.Do("disconnect 1");
  // Nothing has been polled yet: two status messages (connected, disconnected) and two data frames
  // (text, bell) are waiting. The last number is the link state, already 0 after the disconnect.
  EXPECT_EQ(h.Cmd(1, "L"), TextAnswer(1, 1, "2 2 0 0 0 0"));
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) CONNECTED to DL2BBB"));
  // The length byte is one less than the number of bytes: the text and its CR make 13, hence 0x0c.
  EXPECT_EQ(h.Cmd(1, "G"), Bytes({0x01, 0x07, 0x0c}) + "Hello from A\r");
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "\a"));
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) DISCONNECTED fm DL2BBB"));
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
  EXPECT_EQ(h.Cmd(2, "G"), Ok(2));  // other channels see nothing
}

// G1 passes over the status message although it was queued first, and leaves it in place for the
// later G0.
TEST_F(Stations, G0TakesStatusOnlyAndG1InformationOnly) {
  h.Do("connect 2 DL2BBB");
  h.Do("send 2 text");
  EXPECT_EQ(h.Cmd(2, "G1"), DataAnswer(2, 7, "text\r"));
  EXPECT_EQ(h.Cmd(2, "G1"), Ok(2));
  EXPECT_EQ(h.Cmd(2, "G0"), TextAnswer(2, 3, "(2) CONNECTED to DL2BBB"));
}

TEST_F(Stations, LongAndBinaryDataIsSplitIntoFramesOf256Unchanged) {
  h.Do("connect 1 DL2BBB");
  h.Cmd(1, "G");
  std::string data;
  // The values wrap after 0xff, so the last 44 bytes repeat 0x00 to 0x2b. Every byte value occurs
  // at least once.
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i & 0xff);  // includes 0x00
  // Calls the TNC directly because a scenario send would add a CR. An empty string means that the
  // action was accepted.
  ASSERT_EQ(h.engine.tnc().StationSend(1, data, h.now), "");
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, data.substr(0, 256)));
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, data.substr(256)));
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
}

TEST_F(Stations, PaclenSettingLimitsTheStationsFrames) {
  h.Do("set paclen 4");
  h.Do("connect 1 DL2BBB");
  h.Cmd(1, "G");
  // The added CR counts towards the frames: eight bytes give two frames of four.
  h.Do("send 1 abcdefg");
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "abcd"));
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "efg\r"));
}

// One connect attempt by the host: the answer rule set beforehand, the command on its channel, the
// status message to come and the link state left behind.
struct OutcomeRow {
  const char* name;
  const char* rule;
  int channel;
  const char* command;
  std::string expected;
  LinkState after;
};

// Stations already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ConnectOutcomes : public Stations, public ::testing::WithParamInterface<OutcomeRow> {};

TEST_P(ConnectOutcomes, ComeAsLinkStatusAfterTheDelay) {
  const OutcomeRow& row = GetParam();
  h.Do(row.rule);
  // The command is acknowledged at once; how the attempt ended follows later as a status message.
  // Until then the state is setup, the 1 at the end of the L answer.
  EXPECT_EQ(h.Cmd(row.channel, row.command), Ok(row.channel));
  EXPECT_EQ(h.engine.tnc().State(row.channel), LinkState::kSetup);
  EXPECT_EQ(h.Cmd(row.channel, "L"), TextAnswer(row.channel, 1, "0 0 0 0 0 1"));
  // The rules delay the outcome by 2 s. Polling at 1.9 s and again at 2.1 s shows that it comes
  // neither early nor late.
  h.Wait(1.9);
  EXPECT_EQ(h.Cmd(row.channel, "G"), Ok(row.channel));
  h.Wait(0.2);
  EXPECT_EQ(h.Cmd(row.channel, "G"), row.expected);
  EXPECT_EQ(h.engine.tnc().State(row.channel), row.after);
}

const OutcomeRow kOutcomes[] = {
    {"connects", "answer DL2BBB connect after 2", 2, "C DL2BBB via DL3CCC",
     TextAnswer(2, 3, "(2) CONNECTED to DL2BBB via DL3CCC"), LinkState::kConnected},
    {"busy", "answer DL2BBB busy after 2", 1, "C DL2BBB", TextAnswer(1, 3, "(1) BUSY fm DL2BBB"),
     LinkState::kIdle},
    {"fails", "answer * fail after 2", 2, "C DL2BBB via DL3CCC",
     TextAnswer(2, 3, "(2) LINK FAILURE with DL2BBB via DL3CCC"), LinkState::kIdle},
};

INSTANTIATE_TEST_SUITE_P(Rules, ConnectOutcomes, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<OutcomeRow>& info) {
                           // The name becomes part of the test name, so it must be unique and use
                           // only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_F(Stations, OurDisconnectCompletesAfterTheStationsAnswer) {
  h.Do("connect 1 DL2BBB");
  h.Cmd(1, "G");
  EXPECT_EQ(h.Cmd(1, "D"), Ok(1));
  // State 3 lasts until the station has answered the disconnect; only then does the status message
  // appear.
  EXPECT_EQ(h.Cmd(1, "L"), TextAnswer(1, 1, "0 0 0 0 0 3"));
  h.Wait(0.3);
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) DISCONNECTED fm DL2BBB"));
  EXPECT_EQ(h.Cmd(1, "C"), TextAnswer(1, 1, "CHANNEL NOT CONNECTED"));
}

TEST_F(Stations, RefusedConnectGivesConnectRequestOnChannel0) {
  h.Cmd(0, "Y 0");
  h.Do("connect 1 DL2BBB");
  // On channel 0, L gives two numbers: waiting status messages and waiting monitor frames. The
  // refused connect counts as one status message there and leaves channel 1 idle.
  EXPECT_EQ(h.Cmd(0, "L"), TextAnswer(0, 1, "1 0"));
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 3, "CONNECT REQUEST fm DL2BBB"));
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
  EXPECT_EQ(h.engine.tnc().State(1), LinkState::kIdle);
}

TEST_F(Stations, ConnectWithoutChannelTakesTheLowestFreeOne) {
  h.Do("connect 1 DL2BBB");
  h.Do("connect DL3CCC");
  EXPECT_EQ(h.engine.tnc().State(2), LinkState::kConnected);
  // C without a call does not connect; it answers with the station linked on that channel.
  EXPECT_EQ(h.Cmd(2, "C"), TextAnswer(2, 1, "DL3CCC"));
}

TEST_F(Stations, TimeStampModeAppendsDateAndTime) {
  h.Cmd(0, "K 1");
  h.Wait(1.0);
  h.Do("connect 3 DL2BBB");
  // The stamp shows the simulated time of the connect, including the second waited before it.
  EXPECT_EQ(h.Cmd(3, "G"), TextAnswer(3, 3, "(3) CONNECTED to DL2BBB - 05.03.04 12:34:57"));
}

TEST_F(Stations, UnacknowledgedFrameShowsInLUntilTheAckDelay) {
  h.Do("set ack-delay 1.5");
  h.Do("connect 1 DL2BBB");
  h.Info(1, "one\r");
  h.Info(1, "two\r");
  // The leading 1 is the CONNECTED message that was never polled. The fourth number counts the two
  // frames still without acknowledgement, and state 4 is a link that is up.
  EXPECT_EQ(h.Cmd(1, "L"), TextAnswer(1, 1, "1 0 0 2 1 4"));
  h.Wait(1.6);
  EXPECT_EQ(h.Cmd(1, "L"), TextAnswer(1, 1, "1 0 0 0 0 4"));
  EXPECT_EQ(h.engine.tnc().StationReceived(1), "one\rtwo\r");
}

TEST_F(Stations, EchoingStationAnswersWhatWeSend) {
  h.Do("on-data 1 echo after 0.5");
  h.Do("connect 1 DL2BBB");
  h.Cmd(1, "G");
  h.Info(1, "How are you?\r");
  // The echo is due after 0.5 s, so an immediate poll finds nothing. It then comes back byte for
  // byte, with no second CR.
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
  h.Wait(0.5);
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "How are you?\r"));
}

TEST_F(Stations, ReplyingStationSendsItsText) {
  // The delay comes before the reply text. The comma stays part of the text, and a CR is added at
  // its end.
  h.Do("on-data 2 reply after 0.1 Thanks, got it");
  h.Do("connect 2 DL2BBB");
  h.Cmd(2, "G");
  h.Info(2, "x");
  h.Wait(0.1);
  EXPECT_EQ(h.Cmd(2, "G"), DataAnswer(2, 7, "Thanks, got it\r"));
}

TEST_F(Stations, InformationGivenDuringSetupIsSentOnceConnected) {
  h.Do("answer DL2BBB connect after 1 greet Welcome to the box");
  h.Cmd(1, "C DL2BBB");
  EXPECT_EQ(h.Info(1, "early\r"), Ok(1));
  // The third number is the frame held back while the link is still being set up. The station must
  // not receive it before the connect completes.
  EXPECT_EQ(h.Cmd(1, "L"), TextAnswer(1, 1, "0 0 1 0 0 1"));
  EXPECT_EQ(h.engine.tnc().StationReceived(1), "");
  h.Wait(1.0);
  EXPECT_EQ(h.engine.tnc().StationReceived(1), "early\r");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) CONNECTED to DL2BBB"));
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "Welcome to the box\r"));
}

TEST_F(Stations, LinkResetAndLinkFailureMessages) {
  h.Do("connect 1 DL2BBB via DL3CCC");
  h.Cmd(1, "G");
  // A reset is reported but leaves the link in place, so the link failure after it still has a
  // link to end.
  h.Do("linkreset 1");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) LINK RESET fm DL2BBB via DL3CCC"));
  h.Do("linkfailure 1");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) LINK FAILURE with DL2BBB via DL3CCC"));
  EXPECT_EQ(h.engine.tnc().State(1), LinkState::kIdle);
}

TEST_F(Stations, StationActionsOnTheWrongChannelAreRefused) {
  Tnc& tnc = h.engine.tnc();
  // Each call returns an empty string on success and a reason otherwise. The first two fail
  // because no link exists yet; the successful connect below sets up the two conflicts after it.
  EXPECT_NE(tnc.StationSend(1, "x", h.now), "");
  EXPECT_NE(tnc.StationDisconnect(1, h.now), "");
  EXPECT_NE(tnc.StationConnect(5, "DL2BBB", {}, h.now), "");
  EXPECT_EQ(tnc.StationConnect(1, "DL2BBB", {}, h.now), "");
  EXPECT_NE(tnc.StationConnect(1, "DL3CCC", {}, h.now), "");  // channel in use
  EXPECT_NE(tnc.StationConnect(2, "DL2BBB", {}, h.now), "");  // station already linked
}

// ---------------------------------------------------------------- monitor

TEST_F(Stations, MonitorFrameWithInfoIsHeaderCode5ThenCode6) {
  h.Cmd(0, "M UISC");
  h.Do("monitor DL1AAA CQ UI F0 Hello");
  h.Do("monitor DL1AAA DL2BBB via DL3CCC SABM+");
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 5, "fm DL1AAA to CQ ctl UI^ pid F0"));
  EXPECT_EQ(h.Cmd(0, "G"), DataAnswer(0, 6, "Hello\r"));
  // SABM+ carries no text, so its header comes with code 4 and no code 6 answer follows.
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 4, "fm DL1AAA to DL2BBB via DL3CCC ctl SABM+"));
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));
}

TEST_F(Stations, MonitorModeSelectsFrameKinds) {
  h.Cmd(0, "M S");
  h.Do("monitor DL2BBB DL1AAA RR1v");
  h.Do("monitor DL1AAA CQ UI F0 dropped");
  h.Do("monitor DL1AAA DL2BBB I00^ F0 dropped");
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 4, "fm DL2BBB to DL1AAA ctl RR1v"));
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));
  // N turns monitoring off. L shows that the frame was not even queued, rather than held back from
  // G.
  h.Cmd(0, "M N");
  h.Do("monitor DL2BBB DL1AAA RR1v");
  EXPECT_EQ(h.Cmd(0, "L"), TextAnswer(0, 1, "0 0"));
}

TEST_F(Stations, OwnLinkFramesAppearInTheOwnMonitor) {
  h.Cmd(0, "M IUSC");
  h.Do("answer DL2BBB connect after 1");
  h.Cmd(1, "C DL2BBB");
  h.Wait(1.0);
  h.Info(1, "Hi\r");
  std::vector<std::string> headers;
  for (std::string a = h.Cmd(0, "G"); a != Ok(0); a = h.Cmd(0, "G")) {
    if (a[1] == kMonitorHeader || a[1] == kMonitorHeaderInfo) headers.push_back(a.substr(2));
  }
  ASSERT_EQ(headers.size(), 3u);
  // The zero byte that ends the header text is still in the answer. It is appended as a character
  // because one inside the literal would be lost in the conversion to std::string.
  EXPECT_EQ(headers[0], std::string("fm DL1AAA to DL2BBB ctl SABM+") + '\0');
  EXPECT_EQ(headers[1], std::string("fm DL2BBB to DL1AAA ctl UA-") + '\0');
  EXPECT_EQ(headers[2], std::string("fm DL1AAA to DL2BBB ctl I00^ pid F0") + '\0');
}

TEST_F(Stations, WithoutCTheMonitorIsQuietWhileConnected) {
  h.Cmd(0, "M IU");
  h.Do("connect 1 DL2BBB");
  h.Cmd(0, "G");
  h.Cmd(0, "G");  // SABM+ and UA- of the connect came before the link was up
  h.Do("monitor DL5XXX CQ UI F0 beacon");
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));
}

TEST(MonitorBuffer, FramesBeyondTheLimitAreLostWithANote) {
  // The limit has to be set before the engine is built, so this test makes its own Harness instead
  // of using the fixture.
  EngineOptions options = FixedClockOptions();
  options.tnc.monitorLimit = 2;
  Harness h(options);
  h.EnterHostMode();
  h.Cmd(0, "M U");
  for (int i = 0; i < 4; ++i) h.Do("monitor DL1AAA CQ UI F0 beacon");
  // Four beacons arrive and two are kept. A beacon counts as one frame, although G hands out its
  // header and text separately.
  EXPECT_EQ(h.Cmd(0, "L"), TextAnswer(0, 1, "0 2"));
  bool noted = false;
  for (const TranscriptEntry& e : h.Entries(EntryKind::kEvent)) {
    noted = noted || e.note.find("monitor buffer full") != std::string::npos;
  }
  EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace tncsim::test
