// The connect list QVRX.CON as dialog 577 reads it, the command and the QRG a chosen line gives,
// and the connect text's preview with its cut after 100 lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ConnectList.h"
#include "files/ConnectText.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

TEST(ConnectListTest, CommentsAndEmptyLinesAreLeftOutLongLinesComeInPieces) {
  test::TempDir dir;
  const std::string long100(100, 'X');
  const std::string name = dir.Write(
      "QVRX.CON", "# Kommentar\r\nDB0ABC v DB0XYZ : 438.300 Mailbox\r\n\r\nDL4DDD\r\n" + long100 +
                      "\r\n  #nicht am Anfang\r\n" + std::string(79, 'Y') + "\r\nDB0\x81\x84\r\n");
  EXPECT_EQ(ReadConnectList(name),
            (std::vector<std::string>{"DB0ABC v DB0XYZ : 438.300 Mailbox", "DL4DDD",
                                      std::string(79, 'X'), std::string(21, 'X'),
                                      "  #nicht am Anfang", std::string(79, 'Y'), "DB0\x81\x84"}));
  EXPECT_TRUE(ReadConnectList(dir.File("FEHLT.CON")).empty());
}

TEST(ConnectListTest, AFileEditedWithLineFeedsAloneReadsTheSame) {
  test::TempDir dir;
  const std::vector<std::string> expected{"DB0BOX : 438.300 Box", "DL6FFF"};
  for (const char* bytes :
       {"#x\r\nDB0BOX : 438.300 Box\r\n\r\nDL6FFF\r\n", "#x\nDB0BOX : 438.300 Box\n\nDL6FFF\n",
        "#x\nDB0BOX : 438.300 Box\nDL6FFF"}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(ReadConnectList(dir.Write("QVRX.CON", bytes)), expected);
  }
}

TEST(ConnectListTest, TheCommandIsTheTextBeforeTheColonAndTheQrgTheFirstWordAfterIt) {
  struct Case {
    const char* entry;
    const char* command;
    const char* qrg;
  };
  const Case cases[] = {
      {"DB0ABC v DB0XYZ : 438.300 Mailbox Musterstadt", "c DB0ABC v DB0XYZ ", "438.300"},
      {"DB0ABC v DB0XYZ", "c DB0ABC v DB0XYZ", ""},                 // no colon: whole line, no QRG
      {"DL4DDD:144.925", "c DL4DDD", "144.925"},                    // no blanks at all
      {"DL4DDD :    145.2875000 Dieter", "c DL4DDD ", "145.2875"},  // 11 characters: 8 kept
      {"DL4DDD :   ", "c DL4DDD ", ""},                             // nothing after the colon
      {"DL4DDD : 1 : 2", "c DL4DDD ", "1"},                         // the first colon counts
      {":438.300", "c ", "438.300"},
      {"DL4DDD\rX : 1", "c DL4DDD", ""},  // a carriage return ends the path
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry);
    const ConnectChoice choice = BuildConnectCommand(k.entry);
    EXPECT_EQ(choice.command, k.command);
    EXPECT_EQ(choice.qrg, k.qrg);
  }
  // An entry is at most 79 characters: a colon further on is not seen.
  const ConnectChoice cut = BuildConnectCommand(std::string(79, 'A') + ":438.300");
  EXPECT_EQ(cut.command, "c " + std::string(79, 'A'));
  EXPECT_EQ(cut.qrg, "");
}

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  return text;
}

std::string LinesShown(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\n";
  return text;
}

TEST(ConnectTextTest, ThePreviewIsCutAfter100Lines) {
  test::TempDir dir;
  EXPECT_EQ(ReadConnectTextPreview(dir.Write("A.CTX", Lines(100))), LinesShown(100));
  EXPECT_EQ(ReadConnectTextPreview(dir.Write("B.CTX", Lines(101))),
            LinesShown(100) + "***** Abgeschnitten nach 100 Zeilen von Quorvex/2 *****");
  // 100 lines, the last without its line end: whole, no note.
  std::string noEnd = Lines(100);
  noEnd.resize(noEnd.size() - 2);
  std::string shown = LinesShown(100);
  shown.pop_back();
  EXPECT_EQ(ReadConnectTextPreview(dir.Write("C.CTX", noEnd)), shown);
  EXPECT_EQ(ReadConnectTextPreview(dir.Write("D.CTX", "")), "");
  EXPECT_EQ(ReadConnectTextPreview(dir.File("FEHLT.CTX")), std::nullopt);
}

TEST(ConnectTextTest, ALineLongerThan129CharactersComesInPiecesThatCountAsLines) {
  test::TempDir dir;
  const std::string line(200, 'q');
  // Shown whole: the pieces follow each other without a line feed between them.
  EXPECT_EQ(ReadConnectTextPreview(dir.Write("L.CTX", line + "\r\nEnde\x81\r\n")),
            line + "\nEnde\x81\n");
  // 99 lines and the long one: its first piece is the 100th line, the rest is cut.
  EXPECT_EQ(ReadConnectTextPreview(dir.Write("M.CTX", Lines(99) + line + "\r\n")),
            LinesShown(99) + std::string(129, 'q') + "\n" + kConnectTextCutNote);
}

}  // namespace
}  // namespace qvrx
