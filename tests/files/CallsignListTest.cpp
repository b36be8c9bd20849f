// The callsign list QVRX.USR: reading records, searching, and the rewrite of InsertToFile, which
// keeps every old line once, puts the new record in its sorted place and never loses the list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "files/CallsignList.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {

void PrintTo(const CallsignRecord& r, std::ostream* os) {
  *os << '{' << r.callsignAtBox << '|' << r.name << '|' << r.address << '|' << r.locator << '|'
      << r.dok << '|' << r.ohmField << '|' << r.note << '}';
}

namespace {

constexpr const char* kReadError =
    "Sorry - diese Datei konnte nicht gelesen werden. Bitte den Dateinamen prüfen und die "
    "Eingabe wiederholen.\n\n";

// A small list as the program writes it (CR LF), with two comment lines in front.
const std::string kList =
    "# Rufzeichenliste\r\n"
    "\r\n"
    "=DB0BOX\r\n!Mailbox\r\n%Wasserturm\r\n&JO40AA\r\n:\r\n*438.300\r\n>Rubriken\r\n\r\n"
    "=DL2BBB @ DB0BOX\r\n!Bernd\r\n%Lindenweg 4\r\n&JO40AC\r\n:Z99\r\n*TNC2\r\n>Antenne\r\n\r\n"
    "=DL4DDD @ DB0BOX\r\n!Dieter\r\n%Hauptstra\xe1"
    "e 2\r\n&JO40BC\r\n:Z98\r\n*\r\n>\r\n";

std::string RecordOnDisk(const std::string& call, const std::string& name) {
  return "=" + call + "\r\n!" + name + "\r\n%\r\n&\r\n:\r\n*\r\n>\r\n\r\n";
}

CallsignRecord Record(const std::string& call, const std::string& name) {
  CallsignRecord r;
  r.callsignAtBox = call;
  r.name = name;
  return r;
}

class CallsignListTest : public ::testing::Test {
 protected:
  std::string List() const { return test::ReadBytes(dir.File(kCallsignFile)); }
  void Insert(const std::string& call, const std::string& name) {
    ASSERT_EQ(InsertToFile(prompts, Record(call, name)), 1);
    EXPECT_TRUE(prompts.shown.empty());
  }

  test::ScopedTempDir dir;
  ScriptedPrompts prompts;
};

TEST_F(CallsignListTest, AnEmptyListGetsTheRecordAsItsOnlyEightLines) {
  test::WriteBytes(kCallsignFile, "");
  EXPECT_TRUE(CallsignEntries().empty());
  CallsignRecord r{"dl1abc @ db0box", "Anna", "Am Markt 1", "JO40", "Z11", "2m", "Notiz"};
  ASSERT_EQ(InsertToFile(prompts, r), 1);
  EXPECT_EQ(List(),
            "=DL1ABC @ DB0BOX\r\n!Anna\r\n%Am Markt 1\r\n&JO40\r\n:Z11\r\n*2m\r\n>Notiz\r\n\r\n");
  EXPECT_EQ(test::ReadBytes(kCallsignCopyFile), "");  // the list as it was before
  EXPECT_EQ(::access(kCallsignNewFile, F_OK), -1);
}

// Where a new record goes; the expected list is the old one cut at `before` (the old record
// line that follows it), or appended when `before` is empty.
TEST_F(CallsignListTest, ANewRecordGoesToItsSortedPlaceAndEveryOldLineStaysOnce) {
  struct Case {
    std::string typed, stored, before;
  };
  const std::vector<Case> cases{
      {"dl3ccc", "DL3CCC", "=DL4DDD"},                    // typed in lower case, sorted upper-cased
      {"DL2BBB @ DB0BOX", "DL2BBB @ DB0BOX", "=DL2BBB"},  // equal: before the old one
      {"DB0AAA", "DB0AAA", "=DB0BOX"},                    // before the first record, after comments
      {"OE1XYZ", "OE1XYZ", ""},                           // after all others
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::WriteBytes(kCallsignFile, kList);
    Insert(c.typed, "Neu");
    const std::size_t cut = c.before.empty() ? kList.size() : kList.find(c.before);
    EXPECT_EQ(List(), kList.substr(0, cut) + RecordOnDisk(c.stored, "Neu") + kList.substr(cut));
    EXPECT_EQ(test::ReadBytes(kCallsignCopyFile), kList);
  }
  // Both records of the same callsign are listed, the new one first.
  test::WriteBytes(kCallsignFile, kList);
  Insert("DB0BOX", "Zweite");
  EXPECT_EQ(CallsignEntries(),
            (std::vector<std::string>{"DB0BOX", "DB0BOX", "DL2BBB @ DB0BOX", "DL4DDD @ DB0BOX"}));
}

TEST_F(CallsignListTest, AHandEditedListWithLfAloneAndNoLastLineEndIsKept) {
  const std::string hand = "=DL1AAA\n!Anna\n>letzte Zeile";
  test::WriteBytes(kCallsignFile, hand);
  Insert("DL9ZZZ", "Zora");
  // The last line is closed before the new record; the old lines get CR LF.
  EXPECT_EQ(List(), "=DL1AAA\r\n!Anna\r\n>letzte Zeile\r\n" + RecordOnDisk("DL9ZZZ", "Zora"));
  test::WriteBytes(kCallsignFile, hand);
  Insert("DB0AAA", "Box");
  EXPECT_EQ(List(), RecordOnDisk("DB0AAA", "Box") + "=DL1AAA\r\n!Anna\r\n>letzte Zeile");
}

// A line longer than the line buffer is read in pieces; a later piece that happens to start
// with "=" is no record line, and the new record never goes into the middle of that line.
TEST_F(CallsignListTest, ALongLineIsNeverSplitByTheNewRecord) {
  const std::string note = ">" + std::string(kCallsignLineBuffer - 2, 'n') + "=DL9ZZZ danach";
  const std::string list = "=DL1AAA\r\n!Anna\r\n" + note + "\r\n\r\n=DL9ZZZ\r\n!Zora\r\n";
  test::WriteBytes(kCallsignFile, list);
  Insert("DL5MMM", "Max");
  EXPECT_EQ(List(), "=DL1AAA\r\n!Anna\r\n" + note + "\r\n\r\n" + RecordOnDisk("DL5MMM", "Max") +
                        "=DL9ZZZ\r\n!Zora\r\n");
}

TEST_F(CallsignListTest, RecordsAreReadByTheirPrefixesInAnyOrder) {
  test::WriteBytes(kCallsignFile,
                   "Kommentar vor der Liste\n"
                   "=DL5EEE @ DB0BOX\n"
                   ">Notiz\n# ein Kommentar\n*Feld\n:Z12\n!Erster Name\n"
                   "&JO50\n%Weg 1\n!Egon M\x81ller\n"  // the later name wins; code page 850
                   "=DL6FFF\r\n!Fritz\r\n");
  CallsignRecord r;
  ASSERT_TRUE(ReadCallsignRecord(prompts, 0, r));
  EXPECT_EQ(r, (CallsignRecord{"DL5EEE @ DB0BOX", "Egon M\x81ller", "Weg 1", "JO50", "Z12", "Feld",
                               "Notiz"}));
  ASSERT_TRUE(ReadCallsignRecord(prompts, 1, r));
  EXPECT_EQ(r, (CallsignRecord{"DL6FFF", "Fritz", "", "", "", "", ""}));
  // Past the last record every field is empty.
  ASSERT_TRUE(ReadCallsignRecord(prompts, 2, r));
  EXPECT_EQ(r, CallsignRecord{});
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CallsignListTest, UmlautsSurviveTheRoundTrip) {
  test::WriteBytes(kCallsignFile, kList);
  CallsignRecord r{"dl7\x84\x94\x81",
                   "J\x94rg",
                   "Stra\xe1"
                   "e",
                   "",
                   "",
                   "",
                   "\x8e\x99\x9a"};
  ASSERT_EQ(InsertToFile(prompts, r), 1);
  CallsignRecord back;
  ASSERT_TRUE(ReadCallsignRecord(prompts, 3, back));
  r.callsignAtBox = "DL7\x8e\x99\x9a";  // upper-cased in code page 850
  EXPECT_EQ(back, r);
  CallsignRecord dieter;
  ASSERT_TRUE(ReadCallsignRecord(prompts, 2, dieter));
  EXPECT_EQ(dieter.address,
            "Hauptstra\xe1"
            "e 2");
}

TEST_F(CallsignListTest, SearchFindsTheFirstRecordLineStartingWithTheText) {
  test::WriteBytes(kCallsignFile, kList + "=db0zzz\r\n!kleingeschrieben\r\n");
  EXPECT_EQ(FindCallsign(prompts, "db0"), 0);
  EXPECT_EQ(FindCallsign(prompts, "dl4"), 2);
  EXPECT_EQ(FindCallsign(prompts, "DB0Z"), 3);
  // Text inside a name or note, or not right after the "=", finds nothing.
  EXPECT_EQ(FindCallsign(prompts, "Bernd"), -1);
  EXPECT_EQ(FindCallsign(prompts, "BOX"), -1);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CallsignListTest, AnUnreadableListGivesTheReadErrorBox) {
  EXPECT_EQ(FindCallsign(prompts, "DL1"), -1);
  CallsignRecord r{"x", "y", "", "", "", "", ""};
  EXPECT_FALSE(ReadCallsignRecord(prompts, 0, r));
  EXPECT_EQ(r, CallsignRecord{});
  ASSERT_EQ(prompts.shown.size(), 2u);
  for (const auto& s : prompts.shown) {
    EXPECT_EQ(s.title, "QVRX.USR");
    EXPECT_EQ(s.text, kReadError);
  }
  EXPECT_EQ(CopyCallsignFile(), 1);
  EXPECT_EQ(InsertToFile(prompts, Record("DL1ABC", "")), 0);
  EXPECT_EQ(prompts.shown.back().title, "Auweia - Interner Programmfehler");
  EXPECT_EQ(prompts.shown.back().text, "InsertToFile.CopyFile failed.");
  EXPECT_EQ(::access(kCallsignFile, F_OK), -1);  // the list is never created
}

TEST_F(CallsignListTest, ARewriteThatFailsMidwayLeavesTheListAsItWas) {
  // The copy fits under the limit, the new list does not: the failure comes while the new list
  // is written. With a smaller limit the copy itself fails.
  struct Case {
    rlim_t limit;
    const char* text;
  };
  for (const Case& c : {Case{kList.size() + 20, "InsertToFile.fwrite failed."},
                        Case{kList.size() / 2, "InsertToFile.CopyFile failed."}}) {
    SCOPED_TRACE(c.text);
    test::WriteBytes(kCallsignFile, kList);
    ::chmod(kCallsignFile, 0640);
    const int rc = test::RunWithFileSizeLimit(c.limit, [&] {
      if (InsertToFile(prompts, Record("DL3CCC", std::string(100, 'n'))) != 0) return 1;
      if (prompts.shown.size() != 1) return 2;
      if (prompts.shown[0].title != "Auweia - Interner Programmfehler") return 3;
      if (prompts.shown[0].text != c.text) return 4;
      return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(List(), kList);
    EXPECT_EQ(::access(kCallsignNewFile, F_OK), -1);  // no half list left beside it
  }
  // A rewrite that succeeds keeps the list's access rights.
  Insert("DL3CCC", "Claudia");
  struct stat info {};
  ASSERT_EQ(::stat(kCallsignFile, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(CallsignListTest, ANewListThatCannotBeCreatedLeavesTheOldOne) {
  test::WriteBytes(kCallsignFile, kList);
  ASSERT_EQ(::mkdir(kCallsignNewFile, 0755), 0);  // in the way, even for root
  EXPECT_EQ(InsertToFile(prompts, Record("DL3CCC", "")), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "InsertToFile.fopen w failed.");
  EXPECT_EQ(List(), kList);
}

// A list over several index blocks, written by hand: comments, field lines in any order, LF
// alone, a long note line whose later piece starts with "=", and lower-case callsigns.
std::string LargeList(int records) {
  std::string list = "# Kopf\r\n\r\n";
  for (int i = 0; i < records; ++i) {
    const std::string n = std::to_string(i);
    list += (i % 7 == 3 ? "=dl" : "=DL") + std::string(5 - n.size(), '0') + n + " @ DB0BOX\r\n";
    if (i % 5 == 0) list += ">Notiz " + n + "\n# Kommentar\n";
    list += "!Name " + n + "\r\n&JO" + n + "\r\n";
    if (i % 11 == 0) list += ">" + std::string(kCallsignLineBuffer - 2, 'n') + "=DX" + n + "\r\n";
    list += "\r\n";
  }
  return list;
}

class CallsignIndexTest : public CallsignListTest {};

TEST_F(CallsignIndexTest, EntriesRecordsAndSearchesAreThoseOfTheLineReaders) {
  test::WriteBytes(kCallsignFile, LargeList(1000));
  const std::vector<std::string> entries = CallsignEntries();
  ASSERT_GT(entries.size(), CallsignIndex::kBlock * CallsignIndex::kCachedBlocks);
  CallsignIndex index;
  ASSERT_TRUE(index.Open());
  ASSERT_EQ(index.Size(), entries.size());
  // Forwards, backwards and jumping, so that blocks are read, kept and dropped again.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < entries.size(); ++i) order.push_back(i);
  for (std::size_t i = entries.size(); i-- > 0;) order.push_back(i);
  for (std::size_t i = 0; i < entries.size(); ++i) order.push_back((i * 389) % entries.size());
  for (std::size_t i : order) ASSERT_EQ(index.Entry(i), entries[i]) << i;
  EXPECT_EQ(index.Entry(entries.size()), "");
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64},
                        std::size_t{500}, std::size_t{999}, entries.size() - 1, entries.size()}) {
    SCOPED_TRACE(i);
    CallsignRecord fromIndex, fromFile;
    ASSERT_TRUE(index.ReadRecord(i, fromIndex));
    ASSERT_TRUE(ReadCallsignRecord(prompts, static_cast<int>(i), fromFile));
    EXPECT_EQ(fromIndex, fromFile);
  }
  // The long note's later piece starts a record of its own: record 55 comes after five more.
  const auto at = [&](const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) - entries.begin();
  };
  ASSERT_EQ(at("DL00055 @ DB0BOX"), 55 + 5);
  CallsignRecord r;
  ASSERT_TRUE(index.ReadRecord(55 + 5, r));
  EXPECT_EQ(r, (CallsignRecord{"DL00055 @ DB0BOX", "Name 55", "", "JO55", "", "",
                               std::string(kCallsignLineBuffer - 2, 'n')}));
  for (const char* key : {"dl00999", "DL00003", "dl0050", "dx11", "DX990", "Name 5", "", "XY"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(index.Find(key), FindCallsign(prompts, key));
  }
  EXPECT_EQ(index.Find("dx990"), at("DX990"));  // the piece counts as a record line
  EXPECT_TRUE(prompts.shown.empty());
}

// The index reads the list it was made from, also once the file has been replaced; it shows
// the new list only when it is made again.
TEST_F(CallsignIndexTest, ReadsTheListItWasMadeFromUntilOpenedAgain) {
  test::WriteBytes(kCallsignFile, kList);
  CallsignIndex index;
  ASSERT_TRUE(index.Open());
  Insert("DB0AAA", "Neu");  // a new file in place of the old
  CallsignRecord r;
  ASSERT_TRUE(index.ReadRecord(1, r));
  EXPECT_EQ(r.callsignAtBox, "DL2BBB @ DB0BOX");
  EXPECT_EQ(r.name, "Bernd");
  EXPECT_EQ(index.Find("DL4"), 2);
  ASSERT_TRUE(index.Open());
  EXPECT_EQ(index.Size(), 4u);
  EXPECT_EQ(index.Entry(0), "DB0AAA");
  EXPECT_EQ(index.Find("DL4"), 3);
}

TEST_F(CallsignIndexTest, AListThatCannotBeReadGivesAnEmptyIndex) {
  CallsignIndex index;
  ASSERT_EQ(::mkdir(kCallsignFile, 0755), 0);  // opens, but every read fails
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(index.Open());
    EXPECT_FALSE(index.IsOpen());
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Entry(0), "");
    CallsignRecord r{"x", "", "", "", "", "", ""};
    EXPECT_FALSE(index.ReadRecord(0, r));
    EXPECT_EQ(r, CallsignRecord{});
    EXPECT_EQ(index.Find("DL1"), std::nullopt);
    if (attempt == 0) {
      ASSERT_EQ(::rmdir(kCallsignFile), 0);  // and then missing
    }
  }
  test::WriteBytes(kCallsignFile, "");
  EXPECT_TRUE(index.Open());
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.Find("DL1"), -1);
}

}  // namespace
}  // namespace qvrx
