/*
 * Exercises helpers for file masks, code page 850 text, file and directory checks, file dialogs,
 * error boxes and writing editor text to disk. Files are real ones in a temporary current
 * directory and are read back in binary, so line ends count byte by byte. Questions and messages
 * go to a ScriptedPrompts object, which gives prepared answers and records what was shown. The
 * write tests share a fixture with a view that counts its exports. Writing can move the selection
 * in that view, so a test that writes again must mind what is selected.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/FileHelpers.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "support/FullDisk.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened also gives an
// empty string.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, const std::string& bytes) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the function returns. Existing content is replaced.
  std::ofstream(name, std::ios::binary) << bytes;
}

// Counts how often the writer takes a chunk out of the view.
class CountingView : public MemoryTextView {
 public:
  std::string ExportSelection() const override {
    ++exports;
    return MemoryTextView::ExportSelection();
  }
  // Mutable because ExportSelection is const and still has to count.
  mutable int exports = 0;
};

TEST(MakeFileMask, TurnsAChosenFileIntoTheNextDialogsMask) {
  // The name between the slash and the dot becomes '*'. The path stays as it is when either one is
  // missing or at position 0, or when the dot comes before the last slash. A finished mask comes
  // out the same, so it can be passed in again.
  struct Case {
    const char* path;
    const char* mask;
  } cases[] = {
      {"/home/op/TEXTE/BRIEF.TXT", "/home/op/TEXTE/*.TXT"},
      {"./BRIEF.TXT", "./*.TXT"},
      {"BRIEF.TXT", "BRIEF.TXT"},                            // no directory
      {"/home/op/TEXTE/BRIEF", "/home/op/TEXTE/BRIEF"},      // no extension
      {"/home/op/.config/BRIEF", "/home/op/.config/BRIEF"},  // a dot only in a directory
      {"/BRIEF.TXT", "/BRIEF.TXT"},  // the directory separator at position 0
      {".profile", ".profile"},      // the dot at position 0
      {"/home/op/TEXTE/*.TXT", "/home/op/TEXTE/*.TXT"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    MakeFileMask(path);
    EXPECT_EQ(path, c.mask) << c.path;
  }
}

TEST(StringHelpers, FindNoCaseMatchesRegardlessOfCase) {
  // The result is a zero-based index: "fm " fills positions 0 to 2, so the call starts at 3.
  EXPECT_EQ(FindNoCase("fm DL1ABC to CQ ctl UI^", "dl1abc"), 3u);
  EXPECT_EQ(FindNoCase("fm DL1ABC to CQ", "DL2XYZ"), std::nullopt);
  EXPECT_EQ(FindNoCase("fm DL1ABC", ""), 9u);  // an empty pattern matches at the end
  // An empty pattern gives the length of the text, which is 0 here and 9 in the line above. No
  // match is nullopt, so it cannot be confused with a hit at 0.
  EXPECT_EQ(FindNoCase("", ""), 0u);
  // Code page 850: "Ä" (0x8E) is found by "ä" (0x84).
  EXPECT_EQ(FindNoCase("GR\x8ESSE", "gr\x84sse"), 0u);
}

TEST(StringHelpers, UpperCaseKnowsCodePage850Letters) {
  std::string call = "dl1\x84\x94\x81 ok\xE1";  // dl1äöü okß
  UpperCase(call);
  EXPECT_EQ(call, "DL1\x8E\x99\x9A OK\xE1");  // ß has no capital and stays
}

TEST(StringHelpers, StripCRAndAppendChar) {
  // The lone CR between b and c is dropped, not turned into a line end, so the two letters join. A
  // run of CRs before the LF goes as a whole.
  std::string text = "a\r\nb\rc\r\r\n";
  StripCR(text);
  EXPECT_EQ(text, "a\nbc\n");
  AppendChar(text, 'x');
  EXPECT_EQ(text, "a\nbc\nx");
}

TEST(FileTests, TestDirectoryLeavesNothingBehind) {
  test::ScopedTempDir dir;
  // The helper reports whether the directory can be written to, not just whether it exists:
  // "locked" below exists and still gives 0. The check for emptiness would reveal a trial file
  // left behind.
  EXPECT_EQ(TestDirectory("."), 1);
  EXPECT_TRUE(std::filesystem::is_empty("."));
  EXPECT_EQ(TestDirectory("./missing"), 0);
  EXPECT_FALSE(std::filesystem::exists("./missing"));
  // The directory keeps read and search rights but no write right. Being empty, it can still be
  // removed afterwards, since that takes write access to its parent.
  std::filesystem::create_directory("locked");
  std::filesystem::permissions(
      "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_EQ(TestDirectory("locked"), 0);  // root may write anywhere
  }
}

TEST(FileTests, FileExistsAndGetFileSize) {
  test::ScopedTempDir dir;
  ScriptedPrompts prompts;
  WriteAll("A.TXT", "12345");
  EXPECT_EQ(FileExists("A.TXT"), 1);
  EXPECT_EQ(FileExists("B.TXT"), 0);
  std::filesystem::create_directory("QVRX.CON");
  EXPECT_EQ(FileExists("QVRX.CON"), 0);  // a directory is no file
  EXPECT_EQ(GetFileSize(prompts, "A.TXT"), 5u);
  EXPECT_TRUE(prompts.shown.empty());
  // The 0 alone is no clear sign of failure, since an empty file has that size too. The box
  // recorded here tells that the file could not be opened.
  EXPECT_EQ(GetFileSize(prompts, "B.TXT"), 0u);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "B.TXT");
  EXPECT_EQ(prompts.shown[0].text, "GetFileSize.DosOpen");
}

TEST(FileDialogs, AConfirmedChoiceBecomesTheNextMask) {
  ScriptedPrompts prompts;
  std::string mask = "*.TXT", result;
  // The two dialogs below use up these answers in order, and the second one counts as cancelled.
  prompts.files = {"/home/op/BRIEFE/OMA.TXT", ""};
  EXPECT_EQ(OpenFileDlg(prompts, result, "Datei in Editor laden", mask), 1);
  EXPECT_EQ(result, "/home/op/BRIEFE/OMA.TXT");
  // The mask is both input and output: a confirmed path is turned into the next mask by the rule
  // of MakeFileMask, while a cancelled dialog leaves it alone.
  EXPECT_EQ(mask, "/home/op/BRIEFE/*.TXT");
  EXPECT_EQ(SaveAsFileDlg(prompts, result, "Textblock speichern", mask), 0);  // cancelled
  EXPECT_EQ(mask, "/home/op/BRIEFE/*.TXT");
  EXPECT_EQ(prompts.shown[1].text, "/home/op/BRIEFE/*.TXT");  // the dialog started there
}

// Members are destroyed in reverse order, so the temporary directory goes last, after the objects
// used with it.
class WriteSelectionTest : public ::testing::Test {
 protected:
  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
  CountingView view;
};

TEST_F(WriteSelectionTest, WritesALargeSelectionInThreeChunks) {
  std::string text;
  // A line has 8 characters, so 5000 lines give exactly 40000 and the text ends with a complete
  // line.
  for (int i = 0; text.size() < 40000; ++i) text += "Zeile " + std::to_string(i % 10) + "\n";
  text.resize(40000);
  // The limit is set before the text so that 40000 characters fit under it.
  view.SetTextLimit(65535);
  view.SetText(text);
  view.SetSelection(0, 40000);

  ASSERT_EQ(WriteSelection(state, prompts, view, "BLOCK.BLK", true), 1);
  EXPECT_EQ(view.exports, 3);
  std::string expected;
  // The view holds bare LFs and the file must hold CR LF. The 5000 line ends make 40000 characters
  // into 45000 bytes.
  for (char c : text) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(ReadAll("BLOCK.BLK"), expected);
  int anchor = 0, cursor = 0;
  view.GetSelection(anchor, cursor);
  // The selection stays on the last chunk, 30000 to 40000, so the first two chunks covered 30000
  // characters. Minimum and maximum are used because either end may be the cursor.
  EXPECT_EQ(std::min(anchor, cursor), 30000);
  EXPECT_EQ(std::max(anchor, cursor), 40000);
  EXPECT_EQ(prompts.busyDepth, 0);
}

TEST_F(WriteSelectionTest, LineEndsBecomeOneCrLfNeverTwoCRs) {
  // The literal is split after \xE1 because the following "e" is a hex digit and would be read as
  // part of the escape. The first line already ends in CR LF and must not gain a second CR.
  view.SetText(
      "eins\r\nzwei\nGr\x81\xE1"
      "e\n");  // "Grüße"
  view.SetSelection(0, view.Length());
  ASSERT_EQ(WriteSelection(state, prompts, view, "OUT.TXT", true), 1);
  EXPECT_EQ(ReadAll("OUT.TXT"),
            "eins\r\nzwei\r\nGr\x81\xE1"
            "e\r\n");
}

TEST_F(WriteSelectionTest, ExistingFileAppendOverwriteOrCancel) {
  view.SetText("neu\n");
  view.SetSelection(0, view.Length());

  WriteAll("F.TXT", "alt\r\n");
  // The answer is set anew before each call, as all three calls find F.TXT on disk and ask.
  prompts.fileExists = {kBtnCancel};
  EXPECT_EQ(WriteSelection(state, prompts, view, "F.TXT", false), 0);
  EXPECT_EQ(ReadAll("F.TXT"), "alt\r\n");

  prompts.fileExists = {kBtnAppend};
  EXPECT_EQ(WriteSelection(state, prompts, view, "F.TXT", false), 1);
  // Appending puts a line end between the old content and the new, which is the empty line in the
  // middle.
  EXPECT_EQ(ReadAll("F.TXT"), "alt\r\n\r\nneu\r\n");

  prompts.fileExists = {kBtnOverwrite};
  // Selected again so that this write does not depend on what the previous one left selected.
  view.SetSelection(0, view.Length());
  EXPECT_EQ(WriteSelection(state, prompts, view, "F.TXT", false), 1);
  EXPECT_EQ(ReadAll("F.TXT"), "neu\r\n");
  EXPECT_EQ(prompts.Summary(),
            (std::vector<std::string>{"FileExists:F.TXT", "FileExists:F.TXT", "FileExists:F.TXT"}));
}

TEST_F(WriteSelectionTest, NothingSelectedWritesAnEmptyFileOrOneLineEnd) {
  view.SetText("text");
  // An insertion point is a selection of length zero. Writing it still counts as success and
  // returns 1.
  view.SetInsertionPoint(2);
  ASSERT_EQ(WriteSelection(state, prompts, view, "E.TXT", true), 1);
  EXPECT_EQ(ReadAll("E.TXT"), "");
  prompts.fileExists = {kBtnAppend};
  ASSERT_EQ(WriteSelection(state, prompts, view, "E.TXT", false), 1);
  // The line end that separates appended text is written even if no text follows it.
  EXPECT_EQ(ReadAll("E.TXT"), "\r\n");
}

TEST_F(WriteSelectionTest, AFileThatCannotBeCreatedGivesTheCreateError) {
  view.SetText("text");
  view.SetSelection(0, 4);
  // The parent directory does not exist, so the failure comes when the file is created, before any
  // text is written.
  EXPECT_EQ(WriteSelection(state, prompts, view, "missing/X.TXT", true), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "missing/X.TXT");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_NE(prompts.shown[0].text.find("nicht angelegt"), std::string::npos);
  EXPECT_EQ(prompts.busyDepth, 0);
}

// A full disk is no matter of the file's name: the box says what the system said.
TEST_F(WriteSelectionTest, AFullDiskNamesTheReasonInsteadOfAskingToCheckTheName) {
  view.SetText(std::string(5000, 'x'));
  view.SetSelection(0, 5000);
  {
    // With 5000 characters against a limit of 1000, the file can be created but not completed, so
    // the message says "geschrieben" and not "angelegt". The inner block ends the simulated full
    // disk before the results are checked.
    test::FullDisk disk({"BLOCK.BLK"}, 1000);
    EXPECT_EQ(WriteSelection(state, prompts, view, "BLOCK.BLK", true), 0);
  }
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "BLOCK.BLK");
  EXPECT_EQ(prompts.shown[0].text,
            "Sorry - diese Datei konnte nicht geschrieben werden.\nGrund: No space left on "
            "device\n\n");
  EXPECT_EQ(prompts.busyDepth, 0);
}

TEST(CreateErrorBox, ANameTheSystemRefusedIsQuestionedAnyOtherReasonIsNamed) {
  const std::string checkName =
      "Sorry - diese Datei konnte nicht angelegt werden. Bitte den Dateinamen prüfen und die "
      "Eingabe wiederholen.\n\n";
  // The first three codes concern the path itself. A 0 carries no reason that could be named, so
  // it also leads to the request to check the name.
  const std::pair<int, std::string> cases[] = {
      {ENOENT, checkName},
      {EISDIR, checkName},
      {ENAMETOOLONG, checkName},
      {0, checkName},
      {ENOSPC,
       "Sorry - diese Datei konnte nicht angelegt werden.\nGrund: No space left on device\n\n"},
      {EROFS,
       "Sorry - diese Datei konnte nicht angelegt werden.\nGrund: Read-only file system\n\n"},
  };
  for (const auto& [error, text] : cases) {
    // A fresh object per case keeps the count of shown boxes at one.
    ScriptedPrompts prompts;
    ShowCreateError(prompts, "F.TXT", error);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "F.TXT");
    EXPECT_EQ(prompts.shown[0].text, text) << error;
  }
}

TEST_F(WriteSelectionTest, WriteEditorBufferWritesEverythingAndKeepsTheCursor) {
  view.SetText("erste\nzweite\ndritte\n");
  view.SetSelection(6, 12);  // "zweite" selected, cursor at 12
  // The whole text is written although just "zweite" is selected, so the call has to handle the
  // selection itself.
  ASSERT_EQ(WriteEditorBuffer(state, prompts, view, "ALL.TXT", true), 1);
  EXPECT_EQ(ReadAll("ALL.TXT"), "erste\r\nzweite\r\ndritte\r\n");
  int anchor = 0, cursor = 0;
  view.GetSelection(anchor, cursor);
  // The old selection from 6 to 12 does not come back: both ends are at the former cursor position
  // 12, so nothing is selected.
  EXPECT_EQ(anchor, 12);
  EXPECT_EQ(cursor, 12);
}

}  // namespace
}  // namespace qvrx
