// The TNC model with a soundcard modem behind it: AGW frames, AX.25 monitor decoding, and the
// radio side driven frame by frame without a socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tncsim/EngineHarness.h"
#include "support/Ax25Build.h"
#include "tnc/Agw.h"
#include "tnc/AgwLine.h"
#include "tnc/AgwModem.h"
#include "tnc/Ax25Monitor.h"

namespace tncsim::test {
namespace {

using qvrx::test::Ax25Frame;

// Covers the framing in both directions: a 36-byte header, then the data. The payload holds a zero
// byte, so its length is given explicitly and the parser has to go by the length field, not by a
// terminator.
TEST(AgwFrames, RoundTripThroughTheParserInPieces) {
  AgwFrame f;
  f.port = 1;
  f.kind = 'D';
  f.pid = 0xF0;
  f.from = "DL1AAA-10";  // nine characters: the field's limit
  f.to = "DL2BBB";
  f.data = std::string("bin\0ary\r", 8);
  std::string bytes = EncodeAgw(f) + EncodeAgw(AgwFrame{0, 'G', 0, "", "", ""});
  ASSERT_EQ(bytes.size(), 36u + 8u + 36u);
  EXPECT_EQ(bytes[4], 'D');
  // The length field starts at offset 28 with its low byte, so 8 data bytes show as 8 here.
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 8u);
  AgwParser p;
  // 40 bytes are the first header and 4 of its 8 data bytes, so no frame is complete yet. The
  // remaining push brings the other 4 bytes and the whole second frame, and both must come out of
  // it one after the other.
  for (char c : bytes.substr(0, 40)) p.Push(std::string(1, c));
  EXPECT_FALSE(p.Next().has_value());
  p.Push(bytes.substr(40));
  auto a = p.Next();
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->port, 1);
  EXPECT_EQ(a->kind, 'D');
  EXPECT_EQ(a->pid, 0xF0);
  EXPECT_EQ(a->from, "DL1AAA-10");
  EXPECT_EQ(a->to, "DL2BBB");
  EXPECT_EQ(a->data, f.data);
  auto b = p.Next();
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->kind, 'G');
  EXPECT_FALSE(p.Next().has_value());
}

TEST(AgwFrames, AnAbsurdLengthMarksTheStreamBroken) {
  std::string header = EncodeAgw(AgwFrame{0, 'D', 0, "A", "B", ""});
  // Offset 31 is the highest byte of the little-endian length, so the header now announces
  // 0x7F000000 = 2130706432 bytes.
  header[31] = 0x7F;  // about two gigabytes
  AgwParser p;
  p.Push(header);
  EXPECT_FALSE(p.Next().has_value());
  // Next() is empty for an incomplete frame too; Broken() tells a stream that cannot recover from
  // one that just needs more bytes.
  EXPECT_TRUE(p.Broken());
}

TEST(AgwFrames, PortNumbersComeFromThePortNames) {
  struct Case {
    std::string list;
    std::vector<int> ports;
  } cases[] = {
      {"1;Port1 stdin;", {0}},
      {"1;Port1 Soundcard 9600;Port2 INVALID CHANNEL;", {0}},  // the count says 1
      {"2;Port1 a;Port3 b;", {0, 2}},
      {"0;", {}},
      {"garbage", {}},
      {"1;Port;PortX;Port12 x;", {11}},
  };
  // The number in the name counts, less one, and not the place in the list: Port1 and Port3 give 0
  // and 2. The leading count limits how many are taken, but entries without a number do not use it
  // up: in the last case Port and PortX are passed over and Port12 still gives 11.
  for (const Case& c : cases) EXPECT_EQ(AgwPortNumbers(c.list), c.ports) << c.list;
}

TEST(AgwDevice, HostPortAndRadioPort) {
  struct Case {
    std::string device;
    bool ok;
    std::string host, port;
    int radio;
  } cases[] = {
      {"agw:127.0.0.1:8000", true, "127.0.0.1", "8000", 0},
      {"agw:localhost:8000:1", true, "localhost", "8000", 1},
      {"agw:[::1]:8000", true, "::1", "8000", 0},
      {"agw:[::1]:8000:2", true, "::1", "8000", 2},
      {"agw:host", false, "", "", 0},
      {"agw:host:0", false, "", "", 0},
      {"agw:host:8000:x", false, "", "", 0},
      {"agw:host:8000:300", false, "", "", 0},
      {"tcp:host:8000", false, "", "", 0},
  };
  // Without a third part the radio port is 0. Brackets keep the colons of an IPv6 address apart
  // from the separators and are dropped from the host. A missing or zero port, a radio port that
  // is no number or is as large as 300, and another prefix are refused; the address fields are not
  // checked then.
  for (const Case& c : cases) {
    AgwAddress a;
    ASSERT_EQ(ParseAgwDevice(c.device, a), c.ok) << c.device;
    if (!c.ok) continue;
    EXPECT_EQ(a.host, c.host) << c.device;
    EXPECT_EQ(a.port, c.port) << c.device;
    EXPECT_EQ(a.radioPort, c.radio) << c.device;
  }
}

TEST(Ax25Decoding, FramesGiveTheTncsMonitorHeaders) {
  struct Case {
    std::string frame;
    std::string header;
    std::string info;
  } cases[] = {
      {Ax25Frame("DL1AAA", "DL2BBB", {}, true, 0x3F), "fm DL1AAA to DL2BBB ctl SABM+", ""},
      {Ax25Frame("DL2BBB", "DL1AAA", {}, false, 0x73), "fm DL2BBB to DL1AAA ctl UA-", ""},
      {Ax25Frame("DL2BBB", "DL1AAA", {}, false, 0x1F), "fm DL2BBB to DL1AAA ctl DM-", ""},
      {Ax25Frame("DL1AAA", "DL2BBB", {}, true, 0x53), "fm DL1AAA to DL2BBB ctl DISC+", ""},
      // N(R)=3, response without final
      {Ax25Frame("DL2BBB", "DL1AAA", {}, false, 0x61), "fm DL2BBB to DL1AAA ctl RR3v", ""},
      {Ax25Frame("DL2BBB", "DL1AAA", {}, true, 0x79), "fm DL2BBB to DL1AAA ctl REJ3+", ""},
      // I frame N(R)=2 N(S)=1, via a used and an unused digipeater
      {Ax25Frame("DL1AAA-7", "DL2BBB", {"DB0XYZ*", "DB0ABC"}, true, 0x42, 0xF0, "Hallo\r"),
       "fm DL1AAA-7 to DL2BBB via DB0XYZ* DB0ABC ctl I21^ pid F0", "Hallo\r"},
      {Ax25Frame("DL3CCC", "CQ", {}, true, 0x03, 0xF0, "Hello all"),
       "fm DL3CCC to CQ ctl UI^ pid F0", "Hello all"},
      {Ax25Frame("DL3CCC", "APRS", {}, true, 0x03, 0xCF, std::string("\0\x01", 2)),
       "fm DL3CCC to APRS ctl UI^ pid CF", std::string("\0\x01", 2)},
  };
  for (const Case& c : cases) {
    auto m = DecodeAx25(c.frame);
    ASSERT_TRUE(m.has_value()) << c.header;
    EXPECT_EQ(MonitorHeaderText(*m), c.header);
    EXPECT_EQ(m->info, c.info) << c.header;
    EXPECT_EQ(m->hasInfo, !c.info.empty()) << c.header;
  }
}

// Two addresses take 14 bytes, the control byte is the 15th and the PID the 16th. The cuts at 10,
// 14 and 15 bytes therefore each remove a different required part.
TEST(Ax25Decoding, MalformedFramesAreRefused) {
  std::string ok = Ax25Frame("DL1AAA", "DL2BBB", {}, true, 0x03, 0xF0, "x");
  EXPECT_FALSE(DecodeAx25("").has_value());
  EXPECT_FALSE(DecodeAx25(ok.substr(0, 10)).has_value());  // address cut short
  EXPECT_FALSE(DecodeAx25(ok.substr(0, 14)).has_value());  // no control byte
  EXPECT_FALSE(DecodeAx25(ok.substr(0, 15)).has_value());  // UI without PID
  std::string endless;
  // Twelve addresses of 7 bytes, none marked as the last, so the decoder must give up instead of
  // taking later bytes for a control field.
  for (int i = 0; i < 12; ++i) endless += qvrx::test::Ax25Address("DL1AAA", false, false);
  EXPECT_FALSE(DecodeAx25(endless + "\x03").has_value());  // no last-address bit
}

TEST(Ax25Decoding, LinksSetUpWithSabmeUseTwoControlBytesUntilTheyEnd) {
  Ax25Links links;
  auto text = [&](const std::string& frame) {
    auto m = links.Decode(frame);
    return m ? MonitorHeaderText(*m) + "|" + m->info : std::string("none");
  };
  // What two linked modems sent: SABME, an I frame and an RR with modulo-128 numbers.
  EXPECT_EQ(text(Ax25Frame("DL2BBB", "DL1AAA", {}, true, 0x7F)), "fm DL2BBB to DL1AAA ctl SABME+|");
  // A PID argument of -1 leaves the PID out, so the second control byte can go in front of it: the
  // text carries 0x00 as that byte, then the PID F0, then the information. The explicit length of
  // 10 keeps the leading zero byte in the string.
  EXPECT_EQ(
      text(Ax25Frame("DL2BBB", "DL1AAA", {}, true, 0x00, -1, std::string("\x00\xf0Hello A\r", 10))),
      "fm DL2BBB to DL1AAA ctl I00^ pid F0|Hello A\r");
  // The opposite direction of the same link is extended as well. The second byte 0x02 holds N(R)=1
  // above a clear final bit, hence RR1v.
  EXPECT_EQ(text(Ax25Frame("DL1AAA", "DL2BBB", {}, false, 0x01, -1, "\x02")),
            "fm DL1AAA to DL2BBB ctl RR1v|");
  // 0x14 shifted right by one is N(S)=10; 0x13 is N(R)=9 with the poll bit set. The numbers are
  // printed without a separator, so I910+ reads as 9 and 10. Neither 10 nor 9 would fit into
  // modulo 8.
  EXPECT_EQ(text(Ax25Frame("DL2BBB", "DL1AAA", {}, true, 0x14, -1, "\x13\xf0x")),
            "fm DL2BBB to DL1AAA ctl I910+ pid F0|x");
  // Other links keep modulo 8.
  EXPECT_EQ(text(Ax25Frame("DL3CCC", "DL1AAA", {}, true, 0x00, 0xF0, "y")),
            "fm DL3CCC to DL1AAA ctl I00^ pid F0|y");
  EXPECT_EQ(text(Ax25Frame("DL1AAA", "DL2BBB", {}, true, 0x53)), "fm DL1AAA to DL2BBB ctl DISC+|");
  EXPECT_EQ(text(Ax25Frame("DL2BBB", "DL1AAA", {}, true, 0x00, 0xF0, "z")),
            "fm DL2BBB to DL1AAA ctl I00^ pid F0|z");
  // Our own SABME, seen only in the text monitor, counts as well.
  auto own = ParseMonitorText(" 1:Fm DL1AAA To DL4DDD <SABME P=1 >[12:00:00]\r");
  ASSERT_TRUE(own.has_value());
  links.Learn(*own);
  // Asked with the stations the other way round from the SABME, since the mode belongs to the link
  // and not to one direction.
  EXPECT_TRUE(links.Extended("DL4DDD", "DL1AAA"));
}

// The text of the monitor must lead to the same headers as raw frames do. P= marks a command and
// F= a response, the PID may be written with or without 0x, and the time stamp may be absent.
TEST(MonitorText, SentFramesGiveMonitorHeadersAndInfo) {
  struct Case {
    std::string text;
    std::string header;
    std::string info;
  } cases[] = {
      {" 1:Fm DL1AAA To DL2BBB <I S1 R2 pid=0xF0 Len=6 P=0 >[12:00:01]\rHallo\r\r",
       "fm DL1AAA to DL2BBB ctl I21^ pid F0", "Hallo\r"},
      {" 1:Fm DL1AAA To DL2BBB Via DB0XYZ,DB0ABC <SABM P=1 >[12:00:01]\r",
       "fm DL1AAA to DL2BBB via DB0XYZ DB0ABC ctl SABM+", ""},
      {" 1:Fm DL1AAA To DL2BBB <UA F=1 >[12:00:01]\r", "fm DL1AAA to DL2BBB ctl UA-", ""},
      {" 1:Fm DL1AAA To DL2BBB <RR R5 F=0 >\r", "fm DL1AAA to DL2BBB ctl RR5v", ""},
      {" 1:Fm DL1AAA To CQ <UI pid=F0 Len=4 >[12:00:01]\rtest\r", "fm DL1AAA to CQ ctl UI^ pid F0",
       "test"},
  };
  for (const Case& c : cases) {
    auto m = ParseMonitorText(c.text);
    ASSERT_TRUE(m.has_value()) << c.text;
    EXPECT_EQ(MonitorHeaderText(*m), c.header);
    // Len decides where the information ends: with Len=6 "Hallo" keeps its own carriage return and
    // loses the added one, with Len=4 "test" loses the only one.
    EXPECT_EQ(m->info, c.info) << c.text;
  }
  EXPECT_FALSE(ParseMonitorText("no frame here").has_value());
  // Without a To part there is no destination, so the line is refused although its frame type is
  // readable.
  EXPECT_FALSE(ParseMonitorText(" 1:Fm DL1AAA <UA F=1 >").has_value());
}

// The model in host mode with the radio side on the AGW frames it writes.
class AgwRadioSide : public ::testing::Test {
 protected:
  // The radio is attached before Begin and host mode come on. Begin already writes frames, so a
  // test that checks exact output first calls Written() to drain them.
  void SetUp() override {
    h.engine.tnc().SetRadio(&modem);
    modem.Begin();
    h.EnterHostMode();
  }
  // The frames written since the last call, as "kind from to".
  std::vector<std::string> Written() {
    // Payloads are collected in `data` over all calls and are not cleared, so data.back() belongs
    // to the last frame taken by Written(). A test must call Written() before it looks there.
    std::vector<std::string> out;
    while (auto f = parser.Next()) {
      out.push_back(std::string(1, f->kind) + " " + f->from + " " + f->to);
      data.push_back(f->data);
    }
    return out;
  }
  // Plays a frame arriving from the modem on radio port 0 at the harness's own time, without any
  // waiting.
  void From(char kind, const std::string& from, const std::string& to, const std::string& d = "") {
    modem.Receive(AgwFrame{0, kind, 0, from, to, d}, h.now);
  }

  Harness h;
  AgwParser parser;
  std::vector<std::string> data;
  // Declared last because its initialiser uses `h` and its callback feeds `parser`; members are
  // built in the order of declaration.
  AgwModem modem{h.engine.tnc(), 0, [this](const std::string& b) { parser.Push(b); }};
};

TEST_F(AgwRadioSide, StartsWithVersionPortsAndBothMonitorsAndRegistersTheCall) {
  // Empty callsigns leave just the two separating spaces, hence "R  ".
  EXPECT_EQ(Written(), (std::vector<std::string>{"R  ", "G  ", "k  ", "m  "}));
  h.Cmd(0, "I DL1AAA");
  EXPECT_EQ(Written(), (std::vector<std::string>{"X DL1AAA "}));
  h.Cmd(1, "I DL1AAA-2");
  // The old call is withdrawn with x before the new one is registered with X.
  EXPECT_EQ(Written(), (std::vector<std::string>{"x DL1AAA ", "X DL1AAA-2 "}));
  h.Cmd(1, "I dl1aaa-2");  // the same call: nothing to change
  EXPECT_TRUE(Written().empty());
}

// Follows one link through its life. The last figure of the L answer shows its state: 1 during
// set-up, 4 when connected, 0 after the end.
TEST_F(AgwRadioSide, ConnectOutSendReceiveCountAndDisconnect) {
  h.Cmd(0, "I DL1AAA");
  Written();
  EXPECT_EQ(h.Cmd(2, "C DL2BBB"), Ok(2));
  EXPECT_EQ(Written(), (std::vector<std::string>{"C DL1AAA DL2BBB"}));
  EXPECT_EQ(h.Cmd(2, "L"), TextAnswer(2, 1, "0 0 0 0 0 1"));
  // The modem's text ends with a carriage return and a zero byte, 35 bytes in all, so the length
  // is given to keep the zero.
  From('C', "DL2BBB", "DL1AAA", std::string("*** CONNECTED With Station DL2BBB\r\0", 35));
  EXPECT_EQ(h.Cmd(2, "G"), TextAnswer(2, 3, "(2) CONNECTED to DL2BBB"));

  EXPECT_EQ(h.Info(2, "Hello\r"), Ok(2));
  EXPECT_EQ(Written(), (std::vector<std::string>{"D DL1AAA DL2BBB", "Y DL1AAA DL2BBB"}));
  // The Y query for outstanding frames follows the D frame, so the sent data is the last entry but
  // one.
  EXPECT_EQ(data[data.size() - 2], "Hello\r");
  // The modem's count of 2 appears as the fourth figure of the L answer.
  From('Y', "DL1AAA", "DL2BBB", AgwU32(2));
  EXPECT_EQ(h.Cmd(2, "L"), TextAnswer(2, 1, "0 0 0 2 1 4"));
  From('D', "DL2BBB", "DL1AAA", "Hi\r");
  EXPECT_EQ(h.Cmd(2, "G"), DataAnswer(2, 7, "Hi\r"));

  // Frames still outstanding: asked again after a while, until none are left.
  h.now += 400 * kMillisecond;
  modem.Tick(h.now);
  EXPECT_EQ(Written(), (std::vector<std::string>{"Y DL1AAA DL2BBB"}));
  // A count of 0 ends the polling: the next tick, again 400 ms later, writes nothing.
  From('Y', "DL1AAA", "DL2BBB", AgwU32(0));
  h.now += 400 * kMillisecond;
  modem.Tick(h.now);
  EXPECT_TRUE(Written().empty());

  EXPECT_EQ(h.Cmd(2, "D"), Ok(2));
  EXPECT_EQ(Written(), (std::vector<std::string>{"d DL1AAA DL2BBB"}));
  // The D command above was answered at once, but the status message comes with the modem's own d
  // frame.
  From('d', "DL2BBB", "DL1AAA", "*** DISCONNECTED From Station DL2BBB\r");
  EXPECT_EQ(h.Cmd(2, "G"), TextAnswer(2, 3, "(2) DISCONNECTED fm DL2BBB"));
  EXPECT_EQ(h.Cmd(2, "L"), TextAnswer(2, 1, "0 0 0 0 0 0"));
}

TEST_F(AgwRadioSide, ViaDigipeatersUsesTheViaConnect) {
  h.Cmd(0, "I DL1AAA");
  Written();
  h.Cmd(1, "C DL2BBB via DB0XYZ DB0ABC");
  EXPECT_EQ(Written(), (std::vector<std::string>{"v DL1AAA DL2BBB"}));
  // The digipeaters travel in the data of the v frame, in the order of the command; the header
  // names just the two end stations.
  auto via = ReadAgwViaField(data.back());
  ASSERT_TRUE(via.has_value());
  EXPECT_EQ(via->first, (std::vector<std::string>{"DB0XYZ", "DB0ABC"}));
}

// Both failures arrive as a d frame before any connect, so the text must tell them apart: RETRYOUT
// gives LINK FAILURE, a plain disconnect gives BUSY.
TEST_F(AgwRadioSide, FailedConnectsGiveLinkFailureOrBusy) {
  h.Cmd(0, "I DL1AAA");
  h.Cmd(1, "C DL2BBB");
  h.Cmd(2, "C DL3CCC");
  From('d', "DL2BBB", "DL1AAA", "*** DISCONNECTED RETRYOUT With DL2BBB\r");
  From('d', "DL3CCC", "DL1AAA", "*** DISCONNECTED From Station DL3CCC\r");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) LINK FAILURE with DL2BBB"));
  EXPECT_EQ(h.Cmd(2, "G"), TextAnswer(2, 3, "(2) BUSY fm DL3CCC"));
}

TEST_F(AgwRadioSide, IncomingTakesTheFirstFreeChannelAndIsRefusedWhenNoneIsLeft) {
  h.Cmd(0, "I DL1AAA");
  h.Cmd(1, "C DL9ZZZ");  // channel 1 busy with a set-up
  Written();
  // Channel 1 is taken, so the three callers land on channels 2, 3 and 4 in the order of their
  // calls.
  for (const char* call : {"DL2BBB", "DL3CCC", "DL4DDD"})
    From('C', call, "DL1AAA", std::string("*** CONNECTED To Station ") + call + "\r");
  EXPECT_EQ(h.Cmd(2, "G"), TextAnswer(2, 3, "(2) CONNECTED to DL2BBB"));
  EXPECT_EQ(h.Cmd(3, "G"), TextAnswer(3, 3, "(3) CONNECTED to DL3CCC"));
  EXPECT_EQ(h.Cmd(4, "G"), TextAnswer(4, 3, "(4) CONNECTED to DL4DDD"));
  EXPECT_TRUE(Written().empty());
  // No channel is free for the fourth caller: the modem is told to disconnect it, and the request
  // is reported on channel 0.
  From('C', "DL5EEE", "DL1AAA", "*** CONNECTED To Station DL5EEE\r");
  EXPECT_EQ(Written(), (std::vector<std::string>{"d DL1AAA DL5EEE"}));
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 3, "CONNECT REQUEST fm DL5EEE"));
}

TEST_F(AgwRadioSide, ADisconnectDuringSetUpIsRepeatedOnceTheLinkIsUp) {
  h.Cmd(0, "I DL1AAA");
  h.Cmd(1, "C DL2BBB");
  EXPECT_EQ(h.Cmd(1, "D"), Ok(1));
  // Drops what the commands so far wrote, so that the d frame found below is surely the one caused
  // by the late connect.
  Written();
  From('C', "DL2BBB", "DL1AAA", "*** CONNECTED With Station DL2BBB\r");
  EXPECT_EQ(Written(), (std::vector<std::string>{"d DL1AAA DL2BBB"}));
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));  // no CONNECTED for a link the program gave up
  From('d', "DL2BBB", "DL1AAA", "*** DISCONNECTED From Station DL2BBB\r");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) DISCONNECTED fm DL2BBB"));
}

TEST_F(AgwRadioSide, MonitorTakesRawFramesAndSentFramesThroughTheFilter) {
  h.Cmd(0, "I DL1AAA");
  // A raw monitor frame carries one extra byte in front of the AX.25 frame. With the monitor off
  // the frame is discarded and not kept: after M UISC the same text is sent again and must appear
  // once.
  From('K', "", "", std::string(1, '\0') + Ax25Frame("DL3CCC", "CQ", {}, true, 0x03, 0xF0, "hi"));
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));  // the monitor is off
  h.Cmd(0, "M UISC");
  From('K', "", "", std::string(1, '\0') + Ax25Frame("DL3CCC", "CQ", {}, true, 0x03, 0xF0, "hi"));
  From('T', "DL1AAA", "DL2BBB", " 1:Fm DL1AAA To DL2BBB <SABM P=1 >[12:00:00]\r");
  From('I', "DL3CCC", "CQ", " 1:Fm DL3CCC To CQ <UI pid=F0 Len=2 >[12:00:00]\rhi\r");
  // A header with information after it has code 5 and its data follows as code 6; a header that
  // stands alone, like the SABM, has code 4.
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 5, "fm DL3CCC to CQ ctl UI^ pid F0"));
  EXPECT_EQ(h.Cmd(0, "G"), DataAnswer(0, 6, "hi"));
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 4, "fm DL1AAA to DL2BBB ctl SABM+"));
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));  // the text monitor's received frames are not shown twice
  h.Cmd(0, "M U");
  From('K', "", "", std::string(1, '\0') + Ax25Frame("DL2BBB", "DL1AAA", {}, false, 0x61));
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));  // an S frame, filtered out
}

TEST_F(AgwRadioSide, ParametersAgwCannotSetKeepTheirValue) {
  // The value is stored and read back although the modem is not given it, so a program that sets
  // and checks parameters finds what it expects.
  EXPECT_EQ(h.Cmd(1, "T 40"), Ok(1));
  EXPECT_EQ(h.Cmd(1, "T"), TextAnswer(1, 1, "40"));
  EXPECT_EQ(h.Cmd(1, "Q"), TextAnswer(1, 2, "INVALID COMMAND: Q"));
  Written();
  EXPECT_EQ(h.Info(0, "CQ test"), Ok(0));
  EXPECT_EQ(Written(), (std::vector<std::string>{"M NOCALL CQ"}));
  EXPECT_EQ(data.back(), "CQ test");
}

TEST_F(AgwRadioSide, LostLinksSayLinkFailureOnTheirChannels) {
  h.Cmd(0, "I DL1AAA");
  From('C', "DL2BBB", "DL1AAA", "*** CONNECTED To Station DL2BBB\r");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) CONNECTED to DL2BBB"));
  // The CONNECTED message was fetched before this, so the link failure is the one status answer
  // waiting.
  h.engine.tnc().RadioLinksLost(h.now);
  auto taken = h.engine.tnc().TakeStatusAnswers();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].channel, 1);
  EXPECT_EQ(taken[0].text, "(1) LINK FAILURE with DL2BBB");
  // TakeStatusAnswers removes what it returns, so polling the channel must not report the failure
  // again.
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
}

}  // namespace
}  // namespace tncsim::test
