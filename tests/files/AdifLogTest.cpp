// The ADIF logbook QVRX.ADI: which connect-status messages open and end a link, the record read
// back by a parser that goes by the length prefixes as an importing logger does, texts that try
// to end a field or add one, the header once, the switch, links still up at exit, and a file
// that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "core/ProgramState.h"
#include "files/AdifLog.h"
#include "support/AdiReader.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

using test::Adi;
using test::Fields;
using test::ParseAdi;

// 2026-12-31 23:24:46 UTC and a few moments after it.
constexpr std::time_t kStart = 1798759486;

class AdifLogTest : public ::testing::Test {
 protected:
  AdifLogTest() : log(state, [this] { return now; }) {}
  std::string File() const { return test::ReadBytes(dir.File(kAdifFile)); }
  Adi Read() const { return ParseAdi(File()); }

  test::ScopedTempDir dir;
  ProgramState state;
  std::time_t now = kStart;
  AdifLog log;
};

TEST(AdifLinkEventTest, MessagesThatOpenAndEndALink) {
  using K = LinkEvent::Kind;
  const struct {
    const char* text;
    K kind;
    const char* call;
    const char* path;
  } cases[] = {
      {"(1) CONNECTED to DL2BBB", K::Up, "DL2BBB", "DL2BBB"},
      {"(2) CONNECTED to DB0ABC via DB0XYZ", K::Up, "DB0ABC", "DB0ABC via DB0XYZ"},
      {"(3) CONNECTED to DL2BBB-3 via DB0XYZ DB0AAA - 24.12.26 12:00:01", K::Up, "DL2BBB-3",
       "DL2BBB-3 via DB0XYZ DB0AAA"},
      {"(1) DISCONNECTED fm DL2BBB", K::Down, "DL2BBB", "DL2BBB"},
      {"(2) LINK FAILURE with DL2BBB via DL3CCC", K::Down, "DL2BBB", "DL2BBB via DL3CCC"},
      {"(1) connected to dl2bbb", K::Up, "dl2bbb", "dl2bbb"},
      {"(1) BUSY fm DL2BBB", K::None, "", ""},
      {"(1) LINK RESET fm DL2BBB", K::None, "", ""},
      {"(1) FRAME REJECT (01 02 03) fm DL2BBB", K::None, "", ""},
      {"(2) CHANNEL NOT CONNECTED", K::None, "", ""},
      {"(1) CONNECTED to ", K::None, "", ""},
      {"", K::None, "", ""},
  };
  for (const auto& c : cases) {
    const LinkEvent e = ParseLinkEvent(c.text);
    EXPECT_EQ(e.kind, c.kind) << c.text;
    EXPECT_EQ(e.call, c.call) << c.text;
    EXPECT_EQ(e.path, c.path) << c.text;
  }
}

TEST(AdifFieldsTest, FrequencyCallsAndByteCounts) {
  const std::pair<const char*, const char*> freqs[] = {{"438.300", "438.300"},
                                                       {"144,925", "144.925"},
                                                       {" 50.5 ", "50.5"},
                                                       {"7", "7"},
                                                       {" - ", ""},
                                                       {"70cm", ""},
                                                       {"438.3.1", ""},
                                                       {"", ""},
                                                       {"0.000", ""},
                                                       {".5", ""},
                                                       {"438.", ""},
                                                       {"1 2", ""}};
  for (auto [qrg, freq] : freqs) EXPECT_EQ(AdifFreq(qrg), freq) << qrg;

  const std::pair<const char*, const char*> calls[] = {
      {"DL2BBB", "DL2BBB"}, {"dl2bbb-15", "DL2BBB-15"}, {"PA/DL2BBB", "PA/DL2BBB"},
      {"DL2BBB<EOR>", ""},  {"DL2\x81X", ""},           {"", ""}};
  for (auto [in, out] : calls) EXPECT_EQ(AdifCall(in), out) << in;

  // Lengths are bytes: a code page 850 byte, a UTF-8 pair and ASCII alike.
  EXPECT_EQ(AdifField("COMMENT", "\x81"), "<COMMENT:1>\x81 ");
  EXPECT_EQ(AdifField("COMMENT", "\xc3\xbc"), "<COMMENT:2>\xc3\xbc ");
  EXPECT_EQ(AdifField("CALL", "DL2BBB"), "<CALL:6>DL2BBB ");
  EXPECT_EQ(AdifField("FREQ", ""), "");
}

TEST_F(AdifLogTest, AConnectAndItsDisconnectGiveOneRecordAfterTheHeader) {
  state.WriteAdif = true;
  log.ConnectStatus(2, "(2) CONNECTED to DB0ABC via DB0XYZ", "DL1ABC", "438.300");
  EXPECT_NE(::access(kAdifFile, F_OK), 0);  // nothing before the link ends
  now = kStart + 3600 + 61;                 // into the new year
  log.ConnectStatus(2, "(2) DISCONNECTED fm DB0ABC via DB0XYZ", "DL1ABC", " - ");

  const Adi adi = Read();
  EXPECT_EQ(adi.header, (Fields{{"ADIF_VER", "3.1.4"},
                                {"CREATED_TIMESTAMP", "20270101 002547"},
                                {"PROGRAMID", "Quorvex/2"},
                                {"PROGRAMVERSION", QVRX_VERSION}}));
  ASSERT_EQ(adi.records.size(), 1u) << File();
  EXPECT_EQ(adi.records[0], (Fields{{"CALL", "DB0ABC"},
                                    {"QSO_DATE", "20261231"},
                                    {"TIME_ON", "232446"},
                                    {"QSO_DATE_OFF", "20270101"},
                                    {"TIME_OFF", "002547"},
                                    {"MODE", "PKT"},
                                    {"FREQ", "438.300"},
                                    {"STATION_CALLSIGN", "DL1ABC"},
                                    {"COMMENT", "DB0ABC via DB0XYZ"}}));
  // The header starts with text, not a tag, and the file has CR LF line ends.
  EXPECT_NE(File()[0], '<');
  EXPECT_NE(File().find("<EOH>\r\n"), std::string::npos);
  EXPECT_TRUE(File().ends_with("<EOR>\r\n"));

  // A second link: appended, no second header; a link failure ends it, no QRG gives no FREQ.
  log.ConnectStatus(1, "(1) CONNECTED to DL2BBB", "DL1ABC", " - ");
  log.ConnectStatus(1, "(1) LINK FAILURE with DL2BBB", "DL1ABC", " - ");
  const Adi again = Read();
  ASSERT_EQ(again.records.size(), 2u);
  EXPECT_EQ(again.records[1].count("FREQ"), 0u);
  EXPECT_EQ(again.records[1].at("CALL"), "DL2BBB");
  std::size_t headers = 0;
  for (std::size_t at = 0; (at = File().find("<EOH>", at)) != std::string::npos; ++at) ++headers;
  EXPECT_EQ(headers, 1u);
}

TEST_F(AdifLogTest, TextFromTheTncCannotEndAFieldOrAddOne) {
  // A call with a tag in it and a path with tags, a line end and code page 850 bytes.
  log.ConnectStatus(3, "(3) CONNECTED to DL2BBB<EOR><CALL:4>EVIL via X<MODE:2>CW\n\x81", "DL1ABC",
                    "438.300");
  log.ConnectStatus(3, "(3) DISCONNECTED fm DL2BBB", "DL1ABC", " - ");
  const Adi adi = Read();
  ASSERT_EQ(adi.records.size(), 1u) << File();
  const Fields& r = adi.records[0];
  EXPECT_EQ(r.count("CALL"), 0u);  // no callsign, no CALL
  EXPECT_EQ(r.at("MODE"), "PKT");
  EXPECT_EQ(r.at("COMMENT"), "DL2BBB?EOR??CALL:4?EVIL via X?MODE:2?CW ?");
  // A MYCALL with a tag in it is left out the same way.
  log.ConnectStatus(1, "(1) CONNECTED to DL2BBB", "DL1ABC<EOR>", " - ");
  log.ConnectStatus(1, "(1) DISCONNECTED fm DL2BBB", "DL1ABC<EOR>", " - ");
  const Adi two = Read();
  ASSERT_EQ(two.records.size(), 2u) << File();
  EXPECT_EQ(two.records[1].count("STATION_CALLSIGN"), 0u);
}

TEST_F(AdifLogTest, LinksStillUpAtExitAndLinksWhoseEndWasNotHeard) {
  log.ConnectStatus(1, "(1) CONNECTED to DL2BBB", "DL1ABC", " - ");
  log.ConnectStatus(4, "(4) CONNECTED to DL4DDD", "DL1ABC", " - ");
  now += 10;
  // A new link on channel 1 without the end of the first: the first ends here.
  log.ConnectStatus(1, "(1) CONNECTED to DL3CCC", "DL1ABC", " - ");
  // A message for no open link, and the monitor's channel, write nothing.
  log.ConnectStatus(2, "(2) DISCONNECTED fm DL5EEE", "DL1ABC", " - ");
  log.ConnectStatus(0, "(0) CONNECTED to DL5EEE", "DL1ABC", " - ");
  ASSERT_EQ(Read().records.size(), 1u);
  EXPECT_EQ(Read().records[0].at("CALL"), "DL2BBB");
  EXPECT_EQ(Read().records[0].at("TIME_OFF"), "232456");
  now += 10;
  log.EndAll();
  const Adi adi = Read();
  ASSERT_EQ(adi.records.size(), 3u) << File();
  EXPECT_EQ(adi.records[1].at("CALL"), "DL3CCC");
  EXPECT_EQ(adi.records[1].at("TIME_ON"), "232456");
  EXPECT_EQ(adi.records[2].at("CALL"), "DL4DDD");
  EXPECT_EQ(adi.records[2].at("TIME_OFF"), "232506");
  log.EndAll();  // nothing left open
  EXPECT_EQ(Read().records.size(), 3u);
}

TEST_F(AdifLogTest, SwitchedOffNothingIsWritten) {
  state.WriteAdif = false;
  log.ConnectStatus(1, "(1) CONNECTED to DL2BBB", "DL1ABC", " - ");
  log.ConnectStatus(1, "(1) DISCONNECTED fm DL2BBB", "DL1ABC", " - ");
  log.ConnectStatus(2, "(2) CONNECTED to DL3CCC", "DL1ABC", " - ");
  log.EndAll();
  EXPECT_NE(::access(kAdifFile, F_OK), 0);
  // Switched on while a link is up: that link is written when it ends.
  log.ConnectStatus(2, "(2) CONNECTED to DL3CCC", "DL1ABC", " - ");
  state.WriteAdif = true;
  log.ConnectStatus(2, "(2) DISCONNECTED fm DL3CCC", "DL1ABC", " - ");
  ASSERT_EQ(Read().records.size(), 1u);
  EXPECT_EQ(Read().records[0].at("CALL"), "DL3CCC");
}

TEST_F(AdifLogTest, AFileThatCannotBeOpenedIsNamedAndTheRecordWaitsForTheNextWrite) {
  ASSERT_EQ(::mkdir(kAdifFile, 0755), 0);  // in the way of the file, for root too
  log.ConnectStatus(1, "(1) CONNECTED to DL2BBB", "DL1ABC", " - ");
  log.ConnectStatus(1, "(1) DISCONNECTED fm DL2BBB", "DL1ABC", " - ");
  EXPECT_EQ(state.status.Text(), "QVRX.ADI nicht geschrieben: Is a directory");
  ASSERT_EQ(::rmdir(kAdifFile), 0);
  log.ConnectStatus(1, "(1) CONNECTED to DL3CCC", "DL1ABC", " - ");
  log.ConnectStatus(1, "(1) DISCONNECTED fm DL3CCC", "DL1ABC", " - ");
  const Adi adi = Read();
  ASSERT_EQ(adi.records.size(), 2u) << File();
  EXPECT_EQ(adi.records[0].at("CALL"), "DL2BBB");
  EXPECT_EQ(adi.records[1].at("CALL"), "DL3CCC");
  EXPECT_EQ(adi.header.at("ADIF_VER"), "3.1.4");
}

TEST_F(AdifLogTest, AWriteThatFailsPartWayLeavesNoHalfRecord) {
  log.ConnectStatus(1, "(1) CONNECTED to DL2BBB", "DL1ABC", " - ");
  log.ConnectStatus(1, "(1) DISCONNECTED fm DL2BBB", "DL1ABC", " - ");
  const std::string before = File();
  ASSERT_EQ(Read().records.size(), 1u);
  const int rc = test::RunWithFileSizeLimit(before.size() + 20, [&] {
    log.ConnectStatus(2, "(2) CONNECTED to DL3CCC", "DL1ABC", " - ");
    log.ConnectStatus(2, "(2) DISCONNECTED fm DL3CCC", "DL1ABC", " - ");
    if (state.status.Text() != "QVRX.ADI nicht geschrieben: File too large") return 1;
    if (File() != before) return 2;  // cut back to the last whole record
    if (!test::LiftFileSizeLimit()) return 3;
    log.ConnectStatus(3, "(3) CONNECTED to DL4DDD", "DL1ABC", " - ");
    log.ConnectStatus(3, "(3) DISCONNECTED fm DL4DDD", "DL1ABC", " - ");
    return 0;
  });
  EXPECT_EQ(rc, 0);
  const Adi adi = Read();
  ASSERT_EQ(adi.records.size(), 3u) << File();
  EXPECT_EQ(adi.records[1].at("CALL"), "DL3CCC");
  EXPECT_EQ(adi.records[2].at("CALL"), "DL4DDD");
}

}  // namespace
}  // namespace qvrx
