// The serial worker on its own thread over an agw: line, the TNC model speaking AGW to the
// test server's scripted stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "support/AgwServer.h"
#include "support/Ax25Build.h"
#include "support/FastSleeper.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ShortTimeoutLine.h"
#include "support/WaitFor.h"
#include "support/WorkerOnSimulator.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;
using test::AgwServer;

// Runs the serial worker on its own thread against a scripted AGW server and checks both ends of
// the line. Commands and data go from HostLink through the transmit queue to the worker and on to
// the server, whose transcript and stations show what arrived. Answers come back through the
// channel rings, the status texts and the recorded events. Because worker and server run beside
// the test, most checks wait for a condition with a timeout. A test scripts its stations first,
// then calls Start, and only then sends commands or lets stations call in.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
  return test::WaitFor(done, timeout);
}

class WorkerOverAgw : public ::testing::Test {
 protected:
  // The server comes up here and not in Start, so that a test can script stations or use a server
  // device before the worker opens the line.
  void SetUp() override {
    test::PrepareForWorker(state);
    test::UseShortTimeouts(port);
    ASSERT_GT(server.Start(), 0);
  }
  // The order matters: the worker stops before its port is closed under it, and the server goes
  // last because closing the port still sends disconnects to it. Tests that have already stopped
  // and closed run both steps a second time here.
  void TearDown() override {
    worker.Stop();
    port.Close();
    server.Stop();
  }

  // Opens COM2 on the server, synchronises and gives the TNC its call.
  void Start(const std::string& device = "") {
    std::string error;
    ASSERT_TRUE(worker.Start(state, names, port, device.empty() ? server.Device() : device, tones,
                             events, sleeper, error))
        << error;
    ASSERT_TRUE(Synchronise(kKindHostModeOn));
    link.SendHostCmd(0, "I DL1AAA", 0);
    // An incoming connect is addressed to this call, so the tests may only go on once the server
    // knows it.
    ASSERT_TRUE(server.WaitFor([](const AgwServer& s) { return s.Registered("DL1AAA"); }));
  }
  // Sends a command and waits until the worker has had the TNC's answer.
  void Command(int channel, const std::string& text) {
    link.SendHostCmd(channel, text, 0);
    // Tests that change a TNC setting depend on this wait: the monitor filter or the channel limit
    // has to be in force before the server sends the event it applies to.
    ASSERT_TRUE(WaitUntil([&] { return state.TxQueue.Idle(); }));
  }
  void Queue(int kind) {
    TxFrame f;
    f.Kind = static_cast<std::uint8_t>(kind);
    ASSERT_TRUE(state.TxQueue.TryStore(f));
  }
  std::size_t Count(const std::string& call) const { return events.Count(call); }
  bool Synchronise(int kind) { return test::Synchronise(state, events, kind); }
  // Polls `channel` until its ring has delivered `text`; everything taken is kept in `got`.
  bool PollFor(int channel, const std::string& text, std::string& got,
               std::chrono::milliseconds timeout = 15s) {
    // Each round queues one poll, gives the worker 5 ms and takes what the ring holds; a later
    // answer is picked up by a following round. The search covers all of `got`, so text split over
    // several rounds is found, but so is text left from an earlier call. Callers clear `got` when
    // that matters.
    return WaitUntil(
        [&] {
          link.SendHostCmd(channel, "G", 0);
          std::this_thread::sleep_for(5ms);
          got += Drain(channel);
          return got.find(text) != std::string::npos;
        },
        timeout);
  }
  std::string Drain(int channel) {
    std::vector<char> buf(kReadBufSize);
    const std::size_t n = ReadRBuf(state, channel, buf);
    return std::string(buf.data(), n);
  }

  // Members are built in this order and destroyed in reverse. The port is built on state, names
  // and sleeper, and the link on state and tones, so those come first; the worker comes last and
  // goes before the objects it was started with.
  AgwServer server;
  test::FastSleeper sleeper{10};
  ProgramState state;
  ComNames names;
  Port port{state, names, sleeper};
  RecordingTones tones;
  RecordingLinkEvents events;
  HostLink link{state, tones};
  test::WorkerThread worker;
};

TEST_F(WorkerOverAgw, StartUpAsksOnceForVersionPortsAndBothMonitors) {
  Start();
  // The host-mode start resets the line once: each connection asks once.
  const std::size_t connections = server.Count("accept");
  EXPECT_GE(connections, 1u);
  for (const char* kind : {"< R", "< G", "< k", "< m"})
    EXPECT_EQ(server.Count(kind), connections) << kind;
  EXPECT_EQ(server.Clients(), 1u);
  link.SendHostCmd(0, "I DL1AAA-5", 0);
  ASSERT_TRUE(server.WaitFor([](const AgwServer& s) { return s.Registered("DL1AAA-5"); }));
  // Neither check waits, so the old call has to be given up no later than the new one is
  // registered.
  EXPECT_FALSE(server.Registered("DL1AAA"));
  EXPECT_EQ(server.Count("< x DL1AAA"), 1u);
}

TEST_F(WorkerOverAgw, ARadioPortTheModemDoesNotOfferIsAClearFailure) {
  names.Set(2, server.Device(1));  // Port2 is listed, but as INVALID CHANNEL
  EXPECT_EQ(port.Open(nullptr), 0);
  // The message counts radio ports from 0 while the modem's own list counts from 1, so port 1 here
  // is the entry Port2.
  EXPECT_NE(state.status.Text().find("keinen Port 1"), std::string::npos) << state.status.Text();
  EXPECT_NE(state.status.Text().find("Port2 INVALID CHANNEL"), std::string::npos);
}

TEST_F(WorkerOverAgw, ConnectOutAndTextBothWaysInOrder) {
  AgwServer::Station bob;
  bob.greeting = "Welcome to Bob\r";
  bob.echo = true;
  server.SetStation("DL2BBB", bob);
  Start();
  link.SendHostCmd(1, "C DL2BBB", 0);
  std::string got;
  ASSERT_TRUE(PollFor(1, "Welcome to Bob\r", got)) << got;
  // Comparing the whole text also proves the order: the connect message comes before the greeting,
  // and nothing else is on the channel.
  EXPECT_EQ(got, "\n(1) CONNECTED to DL2BBB\nWelcome to Bob\r");
  EXPECT_EQ(state.channels[1].ConnectStatusText.Get(), "(1) CONNECTED to DL2BBB");

  for (const char* line : {"one\r", "two\r", "three\r"}) link.SendHostData(1, line, 0);
  ASSERT_TRUE(server.WaitFor(
      [](const AgwServer& s) { return s.LinkTo("DL2BBB").received == "one\rtwo\rthree\r"; }));
  // Without the greeting, `got` can be compared with the echo alone. Waiting for the last line is
  // enough, since the comparison then shows that the first two came before it.
  got.clear();
  ASSERT_TRUE(PollFor(1, "three\r", got)) << got;
  EXPECT_EQ(got, "one\rtwo\rthree\r");

  link.SendHostCmd(1, "L", 0);
  EXPECT_TRUE(WaitUntil([&] { return state.channels[1].LinkStatusText.Get() == "0 0 0 0 0 4"; }));
}

TEST_F(WorkerOverAgw, IncomingConnectTextAndTheStationsDisconnect) {
  Start();
  ASSERT_TRUE(server.IncomingConnect("DL3CCC", "DL1AAA"));
  // The station sends before channel 1 has been polled at all, so both the connect message and the
  // text have to be kept until the first polls.
  ASSERT_TRUE(server.StationSend("DL3CCC", "Hello from Carl\r"));
  std::string got;
  ASSERT_TRUE(PollFor(1, "Hello from Carl\r", got)) << got;
  EXPECT_EQ(got, "\n(1) CONNECTED to DL3CCC\nHello from Carl\r");
  link.SendHostData(1, "Hi Carl\r", 0);
  ASSERT_TRUE(server.WaitFor(
      [](const AgwServer& s) { return s.LinkTo("DL3CCC").received == "Hi Carl\r"; }));
  ASSERT_TRUE(server.StationDisconnect("DL3CCC"));
  ASSERT_TRUE(PollFor(1, "(1) DISCONNECTED fm DL3CCC", got)) << got;
}

TEST_F(WorkerOverAgw, TenKilobytesGoOutIn256BytePiecesUnchanged) {
  Start();
  ASSERT_TRUE(server.IncomingConnect("DL2BBB", "DL1AAA"));
  std::string got;
  ASSERT_TRUE(PollFor(1, "(1) CONNECTED to DL2BBB", got)) << got;
  std::string data;
  // Gives printable characters from ' ' to 'y', repeating after 90. As 256 is no multiple of 90,
  // the pieces start differently: the first with ' ', the second with 'r' (256 * 7 % 90 = 82). A
  // lost or swapped piece therefore changes the result.
  for (int i = 0; i < 10240; ++i) data += static_cast<char>(' ' + (i * 7) % 90);
  for (std::size_t pos = 0; pos < data.size(); pos += 256)
    link.SendHostData(1, std::string_view(data).substr(pos, 256), 0);
  ASSERT_TRUE(server.WaitFor(
      [&](const AgwServer& s) { return s.LinkTo("DL2BBB").received.size() >= data.size(); }, 30s));
  const AgwServer::Link l = server.LinkTo("DL2BBB");
  EXPECT_EQ(l.received, data);
  // Together these two leave no room for short frames: 40 frames of at most 256 bytes make 10240
  // only if each one is full.
  EXPECT_EQ(l.largest, 256u);
  EXPECT_EQ(l.frames, 40u);
  // Each piece is followed by a question for the frames still outstanding.
  EXPECT_GE(server.Count("< Y DL1AAA DL2BBB"), 1u);
}

TEST_F(WorkerOverAgw, OutstandingFramesShowInTheLinkStatus) {
  Start();
  ASSERT_TRUE(server.IncomingConnect("DL2BBB", "DL1AAA"));
  std::string got;
  ASSERT_TRUE(PollFor(1, "(1) CONNECTED to DL2BBB", got)) << got;
  // Set before the data goes out, because the question that follows the piece fetches this number.
  server.SetOutstanding(3);
  link.SendHostData(1, "wait for it\r", 0);
  // The answer about outstanding frames arrives some time after the data, so L is repeated until
  // the fourth figure has become 3.
  ASSERT_TRUE(WaitUntil([&] {
    link.SendHostCmd(1, "L", 0);
    std::this_thread::sleep_for(20ms);
    return state.channels[1].LinkStatusText.Get() == "0 0 0 3 1 4";
  }));
  // No more data is sent from here on, so repeating L alone has to bring the figure back to 0.
  server.SetOutstanding(0);
  EXPECT_TRUE(WaitUntil([&] {
    link.SendHostCmd(1, "L", 0);
    std::this_thread::sleep_for(20ms);
    return state.channels[1].LinkStatusText.Get() == "0 0 0 0 0 4";
  }));
}

TEST_F(WorkerOverAgw, MonitorShowsHeardFramesAndOurOwn) {
  Start();
  Command(0, "M UISC");
  server.Heard(test::Ax25Frame("DL3CCC", "CQ", {"DB0XYZ*"}, true, 0x03, 0xF0, "Hello all\r"));
  std::string monitor;
  ASSERT_TRUE(PollFor(0, "Hello all\r", monitor)) << monitor;
  EXPECT_NE(monitor.find("fm DL3CCC to CQ via DB0XYZ* ctl UI^ pid F0\nHello all\r"),
            std::string::npos)
      << monitor;
  link.SendHostCmd(2, "C DL2BBB", 0);
  // The UA answers our own SABM, so once it is in `monitor` the SABM must be there too and needs
  // no wait of its own.
  ASSERT_TRUE(PollFor(0, "fm DL2BBB to DL1AAA ctl UA-", monitor)) << monitor;
  EXPECT_NE(monitor.find("fm DL1AAA to DL2BBB ctl SABM+"), std::string::npos) << monitor;
}

TEST_F(WorkerOverAgw, AConnectThatIsNeverAnsweredEndsInLinkFailure) {
  AgwServer::Station gone;
  gone.answer = AgwServer::Answer::kRetryOut;
  gone.delay = 300ms;
  server.SetStation("DL9ZZZ", gone);
  AgwServer::Station busy;
  busy.answer = AgwServer::Answer::kRefuse;
  server.SetStation("DL8YYY", busy);
  Start();
  // Both set-ups are under way at the same time, and each outcome has to turn up on the channel
  // that made the call.
  link.SendHostCmd(1, "C DL9ZZZ", 0);
  link.SendHostCmd(2, "C DL8YYY", 0);
  std::string one, two;
  EXPECT_TRUE(PollFor(1, "(1) LINK FAILURE with DL9ZZZ", one)) << one;
  EXPECT_TRUE(PollFor(2, "(2) BUSY fm DL8YYY", two)) << two;
}

TEST_F(WorkerOverAgw, NoFreeChannelRefusesTheCallerOnTheModem) {
  Start();
  Command(0, "Y 0");
  ASSERT_TRUE(server.IncomingConnect("DL5EEE", "DL1AAA"));
  std::string got;
  // With no channel to give the caller, the request is reported on channel 0.
  ASSERT_TRUE(PollFor(0, "CONNECT REQUEST fm DL5EEE", got)) << got;
  EXPECT_TRUE(server.WaitFor([](const AgwServer& s) { return s.Count("< d DL1AAA DL5EEE") == 1; }));
  EXPECT_EQ(server.LinksUp(), 0u);
}

TEST_F(WorkerOverAgw, ADroppedModemConnectionIsASilentTncUntilItIsBack) {
  Start();
  ASSERT_TRUE(server.IncomingConnect("DL2BBB", "DL1AAA"));
  std::string got;
  ASSERT_TRUE(PollFor(1, "(1) CONNECTED to DL2BBB", got)) << got;
  state.settings.MaxReadRetries = 2;

  server.DropClients();
  // The model notices at the next poll, like the program's poll clock would send it.
  ASSERT_TRUE(WaitUntil(
      [&] {
        // A new poll is queued only when the last one is finished, so polls don't pile up while
        // the worker waits on the silent line.
        if (state.TxQueue.Idle()) link.SendHostCmd(1, "G", 0);
        return Count("PostCommand " + std::to_string(cmd::kResynchronise)) == 1;
      },
      20s));
  EXPECT_FALSE(state.TncSynced);
  ASSERT_TRUE(Synchronise(kKindResync));

  // The new connection registers the call again and turns both monitors on again.
  EXPECT_TRUE(server.WaitFor([](const AgwServer& s) { return s.Registered("DL1AAA"); }));
  EXPECT_GE(server.Count("accept"), 2u);
  // Comparing with the number of accepted connections holds however many the start and the
  // resynchronisation needed.
  EXPECT_EQ(server.Count("< m"), server.Count("accept"));
  EXPECT_EQ(server.Count("< k"), server.Count("accept"));
  got.clear();
  // The lost link is reported on its old channel first; after that channel 1 is free again and
  // goes to the next caller.
  ASSERT_TRUE(PollFor(1, "(1) LINK FAILURE with DL2BBB", got)) << got;
  ASSERT_TRUE(server.IncomingConnect("DL3CCC", "DL1AAA"));
  ASSERT_TRUE(PollFor(1, "(1) CONNECTED to DL3CCC", got)) << got;
}

TEST_F(WorkerOverAgw, ClosingTheLineEndsEveryLinkFirst) {
  Start();
  ASSERT_TRUE(server.IncomingConnect("DL2BBB", "DL1AAA"));
  ASSERT_TRUE(server.IncomingConnect("DL3CCC", "DL1AAA"));
  std::string got;
  // Callers get channels in the order they arrive, so a connect on channel 2 means that channel 1
  // is taken as well.
  ASSERT_TRUE(PollFor(2, "(2) CONNECTED to DL3CCC", got)) << got;
  ASSERT_EQ(server.LinksUp(), 2u);
  worker.Stop();
  port.Close();
  // These checks don't wait: by the time Close returns, the server must have dealt with both
  // disconnects.
  EXPECT_EQ(server.Count("< d DL1AAA DL2BBB"), 1u);
  EXPECT_EQ(server.Count("< d DL1AAA DL3CCC"), 1u);
  EXPECT_EQ(server.LinksUp(), 0u);  // the stations heard the disconnect
}

TEST_F(WorkerOverAgw, APortResetEndsTheLinksBeforeTheNewConnection) {
  Start();
  ASSERT_TRUE(server.IncomingConnect("DL2BBB", "DL1AAA"));
  std::string got;
  ASSERT_TRUE(PollFor(1, "(1) CONNECTED to DL2BBB", got)) << got;
  const std::size_t accepted = server.Count("accept");
  ASSERT_EQ(port.Reset(nullptr), 1) << state.status.Text();  // as the port dialog's reset does
  const std::vector<std::string> t = server.Transcript();
  const auto disc = std::find(t.begin(), t.end(), "< d DL1AAA DL2BBB 0");
  ASSERT_NE(disc, t.end());
  // The search starts at the disconnect, so the accept of the first connection can't satisfy it;
  // only one that follows the disconnect counts.
  const auto again =
      std::find_if(disc, t.end(), [](const std::string& l) { return l.rfind("accept", 0) == 0; });
  EXPECT_NE(again, t.end());
  EXPECT_EQ(server.Count("accept"), accepted + 1);
  EXPECT_EQ(server.LinksUp(), 0u);
  // The same TNC behind the new line: still in host mode, its call registered again (the server
  // reads the new connection's registration on its own thread), and the end of the link
  // waiting on its channel.
  EXPECT_TRUE(server.WaitFor([](const AgwServer& s) { return s.Registered("DL1AAA"); }));
  got.clear();
  ASSERT_TRUE(PollFor(1, "(1) DISCONNECTED fm DL2BBB", got)) << got;
  EXPECT_TRUE(state.TncSynced);
}

TEST_F(WorkerOverAgw, ClosingWaitsNoLongerThanFiveSecondsForTheModem) {
  AgwServer::Station slow;
  slow.answer = AgwServer::Answer::kNever;  // a set-up the modem never finishes
  server.SetStation("DL9ZZZ", slow);
  Start();
  link.SendHostCmd(1, "C DL9ZZZ", 0);
  // The set-up must have reached the modem before the line closes, otherwise Close would have
  // nothing to wait for.
  ASSERT_TRUE(server.WaitFor([](const AgwServer& s) { return s.Count("< C DL1AAA DL9ZZZ") == 1; }));
  worker.Stop();
  // The clock starts after the worker has stopped, so only Close is measured. The lower bound
  // shows that it really waits for the modem, the upper one that it gives up.
  const auto start = std::chrono::steady_clock::now();
  port.Close();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 4500ms);
  EXPECT_LT(took, 7s);
  // The disconnect goes out even though the link was never established.
  EXPECT_EQ(server.Count("< d DL1AAA DL9ZZZ"), 1u);
}

}  // namespace
}  // namespace qvrx
