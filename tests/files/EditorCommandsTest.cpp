/*
 * Runs the editor's commands against scripted prompts, a text view held in memory and a frame that
 * records its calls, then checks what the user is asked, what lands on disk and what the frame is
 * told to do. A test puts text into the view, queues the answers in `prompts`, runs a command and
 * reads back `prompts.shown`, `titles`, `calls` and the files. The answers have to be queued
 * before the command runs, because a prompt is answered from the queue. The view holds LF line
 * ends and the saved files CR LF, so the expected strings differ between the two. The print tests
 * put small shell scripts in the place of the print program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/FileHelpers.h"
#include "core/MemoryTextView.h"
#include "core/Print.h"
#include "core/ProgramState.h"
#include "files/EditorCommands.h"
#include "support/FakeWindows.h"
#include "support/ScriptedEditorFrame.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF visible to the comparisons. A file that cannot be opened reads as an
// empty string, so a test that cares whether a file is there has to ask `fs::exists`.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk when
// this returns and a command can read them at once.
void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Lines of `width` letters with CR LF line ends, `chars` characters once CR LF counts as one.
std::string CrLfText(std::size_t chars, std::size_t width = 79) {
  std::string out;
  // `count` takes a CR LF as one character while `out` grows by two bytes. For 63499 characters a
  // full line uses 80 of them, so 793 lines make 63440 and 59 letters without a line end follow;
  // the file has 63499 + 793 = 64292 bytes.
  std::size_t count = 0;
  while (count < chars) {
    const std::size_t n = std::min(width, chars - count);
    // The letter changes from line to line: lines start at count 0, 80, 160 and so are made of
    // 'a', 'c', 'e'. A line lost or doubled while loading therefore shows in the comparison.
    out.append(n, 'a' + static_cast<char>(count % 26));
    count += n;
    // The text ends without a line end unless the last character asked for is one: 80 characters
    // give 79 letters and a CR LF.
    if (count < chars) {
      out += "\r\n";
      ++count;
    }
  }
  return out;
}

// Works on its own copy, so the caller's bytes stay as they were written to the file and can still
// be compared.
std::string Lf(std::string text) {
  StripCR(text);
  return text;
}

// Holds one editor with all it talks to. The callbacks set in the constructor write into `titles`
// and `calls`, which is how a test sees the order of the frame's actions; a test that runs several
// commands clears them in between.
class EditorCommandsTest : public ::testing::Test {
 protected:
  EditorCommandsTest() {
    view.SetTextLimit(kEditorTextLimit);
    // Marks the windows as present, so that the commands which bring another window to the front
    // find one to activate.
    windows.exists.fill(true);
    frame.setTitle = [this](const std::string& t) { titles.push_back(t); };
    frame.showWindowTop = [this] { calls.push_back("top"); };
    frame.postToControl = [this](int c) { calls.push_back("post " + std::to_string(c)); };
    // Notes the dialog's channel and the file's bytes while the send is being started. After the
    // command the channel is 0 again, so this is the moment at which it can be seen.
    frame.sendFile = [this](int ch, const std::string& path) {
      calls.push_back("send " + std::to_string(ch) + " " + path);
      dialogChannel = state->session.Dialogs.AsciiDlgChannel;
      sentBytes = ReadFile(path);
    };
    frame.blockToClipboard = [this] { calls.push_back("copy"); };
    frame.pasteFromClipboard = [this] { calls.push_back("paste"); };
    // Records whether the open flag was already up when the font dialog was called, since the
    // command takes it down again afterwards.
    frame.textFont = [this] {
      calls.push_back(state->session.Dialogs.FontDlgOpen ? "font (open)" : "font");
    };
    frame.applyWordWrap = [this](bool on) { calls.push_back(on ? "wrap on" : "wrap off"); };
    frame.refreshMenuStates = [this] { calls.push_back("menus"); };
  }

  // The editor holding `text`, changed by typing.
  void Type(const std::string& text) {
    // The mark is set after the text, so that the editor counts as changed whatever `SetText` does
    // to the mark.
    view.SetText(text);
    view.SetChanged(true);
  }
  std::vector<std::string> Summary() const { return prompts.Summary(); }

  // The tests use plain relative names, so this directory has to be the current one for as long as
  // the other members live; standing first, it is made before them and removed after them.
  test::ScopedTempDir dir;
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  ScriptedPrompts prompts;
  MemoryTextView view;
  test::FakeWindows windows;
  test::ScriptedEditorFrame frame;
  // Refers to the members above, so it has to stay below them: members are built in the order of
  // their declaration.
  Editor editor{*state, prompts, view, frame, &windows};
  std::vector<std::string> titles;
  std::vector<std::string> calls;
  std::string sentBytes;
  // -1 means that no send was started; 0 would be the value of a closed dialog.
  int dialogChannel = -1;
};

// Both outcomes start from a changed text under another name, so a refused load can be seen to
// leave the text, its changed mark and the name alone.
TEST_F(EditorCommandsTest, AFileLoadsBelowTheLimitAndIsRefusedAtIt) {
  struct Case {
    std::size_t chars;
    bool loads;
  };
  // CR LF counts as one character: the file of 63499 characters has more bytes than that.
  for (const Case& c : {Case{63499, true}, Case{63500, false}, Case{90000, false}}) {
    SCOPED_TRACE(c.chars);
    Type("alter Text\n");
    state->EditorFileName = "ALT.TXT";
    prompts.shown.clear();
    titles.clear();
    calls.clear();
    // Reset by hand, because the round that loads leaves it at 1 and the refused rounds after it
    // expect 0.
    editor.editFileLoaded = 0;
    const std::string bytes = CrLfText(c.chars);
    // Makes sure the file has line ends that count differently as bytes and as characters.
    // Otherwise the case of 63499 could not tell a limit on characters from one on bytes.
    ASSERT_GT(bytes.size(), c.chars);
    WriteFile("BRIEF.TXT", bytes);

    LoadEditorFile(editor, "BRIEF.TXT");
    // The busy state has to be left on the refused path as well as on the one that loads.
    EXPECT_EQ(prompts.busyDepth, 0);
    if (c.loads) {
      EXPECT_TRUE(prompts.shown.empty());
      EXPECT_EQ(view.Length(), static_cast<int>(c.chars));
      EXPECT_EQ(view.Text(), Lf(bytes));
      EXPECT_EQ(state->EditorFileName, "BRIEF.TXT");
      EXPECT_EQ(titles, std::vector<std::string>{"BRIEF.TXT"});
      EXPECT_FALSE(view.Changed());
      EXPECT_EQ(view.InsertionPoint(), 0);
      EXPECT_EQ(calls, std::vector<std::string>{"top"});
      EXPECT_EQ(editor.editFileLoaded, 1);
    } else {
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_EQ(prompts.shown[0].kind, "Message");
      EXPECT_EQ(prompts.shown[0].title, "BRIEF.TXT");
      EXPECT_EQ(prompts.shown[0].text, kTooLargeText);
      EXPECT_EQ(view.Text(), "alter Text\n");
      EXPECT_TRUE(view.Changed());
      EXPECT_EQ(state->EditorFileName, "ALT.TXT");
      EXPECT_TRUE(titles.empty());
      EXPECT_EQ(editor.editFileLoaded, 0);
    }
  }
}

TEST_F(EditorCommandsTest, AFileIsLoadedUpToItsFirstZeroByte) {
  // The length 20 takes in the zero inside the text and the one that ends the literal. Over 70000
  // characters follow, more than the editor takes, but the text before the first zero is just 11
  // characters long, so the size check lets it through.
  WriteFile("NULL.TXT", std::string("Zeile 1\r\nvor\0nach\r\n", 20) + CrLfText(70000));
  LoadEditorFile(editor, "NULL.TXT");
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(view.Text(), "Zeile 1\nvor");
  EXPECT_EQ(state->EditorFileName, "NULL.TXT");
}

TEST_F(EditorCommandsTest, AMissingFileIsStartedAfreshOnlyWhenTheAnswerIsYes) {
  Type("bleibt\n");
  // Answering No must leave the text, the name and the title as they are; the same question
  // answered Yes follows below on the same editor.
  prompts.yesNo = {false};
  LoadEditorFile(editor, "NEU.TXT");
  EXPECT_EQ(Summary(), std::vector<std::string>{"YesNo:NEU.TXT"});
  EXPECT_EQ(prompts.shown[0].text, kNotFoundNewText);
  EXPECT_EQ(view.Text(), "bleibt\n");
  EXPECT_EQ(state->EditorFileName, kNoName);
  EXPECT_TRUE(titles.empty());

  prompts.yesNo = {true};
  LoadEditorFile(editor, "NEU.TXT");
  EXPECT_EQ(view.Text(), "");
  EXPECT_FALSE(view.Changed());
  // The name is taken over although no file exists yet, so a later save writes to NEU.TXT without
  // a dialog.
  EXPECT_EQ(state->EditorFileName, "NEU.TXT");
  EXPECT_EQ(titles, std::vector<std::string>{"NEU.TXT"});
  EXPECT_EQ(editor.editFileLoaded, 1);
  EXPECT_FALSE(fs::exists("NEU.TXT"));  // nothing on disk before the first save
}

TEST_F(EditorCommandsTest, LoadFromTheMenuAsksToSaveFirstAndTheControlWindowsLoadDoesNot) {
  WriteFile("TEXT.TXT", "neu\r\n");
  Type("ungesichert\n");
  prompts.yesNo = {false};       // do not save
  prompts.files = {"TEXT.TXT"};  // the file to load
  EXPECT_TRUE(RunEditorCommand(editor, cmd::kLoadEditorFile));
  // `Summary` gives kind and title of each prompt in the order shown: the save question comes
  // before the file dialog, so answering it can still stop the load.
  EXPECT_EQ(Summary(),
            (std::vector<std::string>{"YesNo:NONAME.TXT", "OpenFile:" + std::string(kLoadTitle)}));
  EXPECT_EQ(prompts.shown[1].text, "*.TXT");
  EXPECT_EQ(view.Text(), "neu\n");

  // Save question answered Yes, the save dialog cancelled: nothing is loaded.
  Type("ungesichert\n");
  prompts.shown.clear();
  prompts.yesNo = {true};
  // An empty file name stands for a cancelled dialog. The cancelled save counts as a stop, or the
  // unsaved text would be lost to the load.
  prompts.files = {""};
  RunEditorCommand(editor, cmd::kLoadEditorFile);
  EXPECT_EQ(Summary(),
            (std::vector<std::string>{"YesNo:TEXT.TXT", "SaveAsFile:Editorbuffer speichern"}));
  EXPECT_EQ(view.Text(), "ungesichert\n");

  prompts.shown.clear();
  prompts.files = {"TEXT.TXT"};
  // The text is still marked as changed here, yet the file dialog is the one prompt: `false`
  // leaves out the save question, and the load replaces the text.
  LoadEditorFileCommand(editor, false);
  EXPECT_EQ(Summary(), std::vector<std::string>{"OpenFile:Datei in Editor laden"});
  EXPECT_EQ(view.Text(), "neu\n");
}

TEST_F(EditorCommandsTest, NewEmptiesTheEditorUnderNonameAfterTheSaveQuestion) {
  state->EditorFileName = "ALT.TXT";
  Type("Text\n");
  prompts.yesNo = {true};
  // Yes followed by a cancelled save dialog must not empty the editor, as the user asked to keep
  // the text.
  prompts.files = {""};  // save asked for but not done: stop
  RunEditorCommand(editor, cmd::kEditorNew);
  EXPECT_EQ(view.Text(), "Text\n");
  EXPECT_EQ(state->EditorFileName, "ALT.TXT");

  prompts.shown.clear();
  prompts.yesNo = {false};
  RunEditorCommand(editor, cmd::kEditorNew);
  EXPECT_EQ(Summary(), std::vector<std::string>{"YesNo:ALT.TXT"});
  EXPECT_EQ(view.Text(), "");
  // The emptied editor has to count as unchanged; the last step of this test relies on it, where a
  // further New asks nothing.
  EXPECT_FALSE(view.Changed());
  EXPECT_EQ(state->EditorFileName, "NONAME.TXT");
  EXPECT_EQ(titles, std::vector<std::string>{"NONAME.TXT"});
  EXPECT_EQ(prompts.busyDepth, 0);

  // Unchanged: no question at all.
  prompts.shown.clear();
  RunEditorCommand(editor, cmd::kEditorNew);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(EditorCommandsTest, SaveWritesTheFileNameWithoutAskingAndReportsAFailure) {
  // The old file is longer than the new text, so bytes left over from it would show if the save
  // did not cut the file first.
  WriteFile("NONAME.TXT", "alt und viel länger\r\n");
  Type("Zeile 1\nZeile 2\n");
  RunEditorCommand(editor, cmd::kEditorSave);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(ReadFile("NONAME.TXT"), "Zeile 1\r\nZeile 2\r\n");
  EXPECT_FALSE(view.Changed());

  // The directory does not exist, so the file cannot be created. Two boxes come up under the
  // file's name, the second being the editor's own, and the changed mark stays so that the text is
  // still asked about later.
  state->EditorFileName = "fehlt/NONAME.TXT";
  Type("neu\n");
  RunEditorCommand(editor, cmd::kEditorSave);
  EXPECT_EQ(Summary(),
            (std::vector<std::string>{"Message:fehlt/NONAME.TXT", "Message:fehlt/NONAME.TXT"}));
  EXPECT_EQ(prompts.shown[1].text, kSaveFailedText);
  EXPECT_TRUE(view.Changed());
}

TEST_F(EditorCommandsTest, SaveAsAsksBeforeItOverwritesAndTakesTheNewName) {
  WriteFile("DA.TXT", "vorher\r\n");
  Type("neu\n");
  // Cancelled overwrite question: nothing written, the name stays.
  prompts.files = {"DA.TXT"};
  prompts.fileExists = {kBtnCancel};
  RunEditorCommand(editor, cmd::kEditorSaveAs);
  EXPECT_EQ(Summary(),
            (std::vector<std::string>{"SaveAsFile:Editorbuffer speichern", "FileExists:DA.TXT"}));
  // Cancelling the overwrite question ends the whole command: the file, the name, the title and
  // the changed mark stay, and the same dialog can be run again below.
  EXPECT_EQ(ReadFile("DA.TXT"), "vorher\r\n");
  EXPECT_EQ(state->EditorFileName, kNoName);
  EXPECT_TRUE(titles.empty());
  EXPECT_TRUE(view.Changed());

  // Append: one line end, then the text.
  prompts.files = {"DA.TXT"};
  prompts.fileExists = {kBtnAppend};
  RunEditorCommand(editor, cmd::kEditorSaveAs);
  // The line end is added although the old file already ended with one, which gives a blank line:
  // "vorher", an empty line, "neu".
  EXPECT_EQ(ReadFile("DA.TXT"), "vorher\r\n\r\nneu\r\n");
  EXPECT_EQ(state->EditorFileName, "DA.TXT");
  EXPECT_EQ(titles, std::vector<std::string>{"DA.TXT"});
  EXPECT_FALSE(view.Changed());
  // The next dialog starts where this one ended.
  EXPECT_EQ(state->settings.EditorFileMask, "DA.TXT");
}

// Three refreshes around an edit and a save give exactly three titles. The save clears the changed
// mark, and with it the addition to the title goes away.
TEST_F(EditorCommandsTest, TheTitleShowsAChangeUntilTheNextSave) {
  state->EditorFileName = "BRIEF.TXT";
  view.SetText("a");
  view.SetChanged(false);
  RefreshEditorTitle(editor);
  view.Insert("b");  // an edit
  RefreshEditorTitle(editor);
  RunEditorCommand(editor, cmd::kEditorSave);
  RefreshEditorTitle(editor);
  EXPECT_EQ(titles, (std::vector<std::string>{"BRIEF.TXT", "BRIEF.TXT (geändert)", "BRIEF.TXT"}));
}

TEST_F(EditorCommandsTest, TheRefreshOnceASecondSetsTheTitleOnlyWhenItChanged) {
  state->EditorFileName = "BRIEF.TXT";
  view.SetText("a");
  view.SetChanged(false);
  // Five refreshes with nothing changed add one title, and five after the edit add one more, so
  // repeated calls must not set the same title again.
  for (int second = 0; second < 5; ++second) RefreshEditorTitle(editor);
  view.Insert("b");
  for (int second = 0; second < 5; ++second) RefreshEditorTitle(editor);
  EXPECT_EQ(titles, (std::vector<std::string>{"BRIEF.TXT", "BRIEF.TXT (geändert)"}));
}

TEST_F(EditorCommandsTest, SendBufferWritesEdtxOfTheChannelAndOpensTheSendDialog) {
  state->CurrentChannel = 2;
  Type("Hallo\nWelt \x84\n");
  // The selection is there to show that sending the buffer ignores it: the file holds the whole
  // text, not the two letters selected.
  view.SetSelection(1, 3);
  RunEditorCommand(editor, cmd::kEditorSendBuffer);
  EXPECT_EQ(calls, std::vector<std::string>{"send 2 EDTX2.$$$"});
  // Line ends become CR LF, while the byte \x84 goes out unchanged, without any conversion of the
  // character set.
  EXPECT_EQ(sentBytes, "Hallo\r\nWelt \x84\r\n");
  EXPECT_EQ(ReadFile("EDTX2.$$$"), "Hallo\r\nWelt \x84\r\n");  // stays after the send
  // While the send starts the dialog belongs to channel 2, and once the command is over it is
  // released to 0. If it stayed set, the next send would be turned away as if a dialog were open.
  EXPECT_EQ(dialogChannel, 2);
  EXPECT_EQ(state->session.Dialogs.AsciiDlgChannel, 0);
  EXPECT_EQ(state->channels[2].SendName, "EDTX2.$$$");
  EXPECT_TRUE(prompts.shown.empty());
  // The whole text was written; the cursor is back with nothing selected.
  int a = 0, c = 0;
  view.GetSelection(a, c);
  EXPECT_EQ(a, c);

  // The block: only the selection.
  calls.clear();
  // Positions count a line end as one character: "Hallo" is 0 to 4, the line end 5, and "Welt" 6
  // to 9 with the end at 10 not included.
  view.SetSelection(6, 10);
  RunEditorCommand(editor, cmd::kEditorSendBlock);
  EXPECT_EQ(calls, std::vector<std::string>{"send 2 EDTX2.$$$"});
  EXPECT_EQ(sentBytes, "Welt");
}

TEST_F(EditorCommandsTest, NoSendWhileOneRunsOrASendDialogIsOpen) {
  state->CurrentChannel = 3;
  Type("Text\n");
  // The two reasons are tried one at a time: first a send running on the current channel, then a
  // dialog that belongs to another channel.
  state->channels[3].SendActive = true;
  RunEditorCommand(editor, cmd::kEditorSendBuffer);
  state->channels[3].SendActive = false;
  state->session.Dialogs.AsciiDlgChannel = 1;
  RunEditorCommand(editor, cmd::kEditorSendBlock);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(fs::exists("EDTX3.$$$"));
  // The open dialog keeps its channel; a refused command must not release what it did not take.
  EXPECT_EQ(state->session.Dialogs.AsciiDlgChannel, 1);
}

TEST_F(EditorCommandsTest, ASendFileThatCannotBeWrittenStartsNoSend) {
  state->CurrentChannel = 1;
  Type("Text\n");
  // A directory of that name makes opening the file for writing fail even for root, which removed
  // write permission would not.
  fs::create_directory("EDTX1.$$$");  // a directory where the file should be
  RunEditorCommand(editor, cmd::kEditorSendBuffer);
  EXPECT_TRUE(calls.empty());
  // The failed write reports under the file's name first, then the command adds its own box. The
  // dialog's channel must be 0 at the end, or later sends would stay blocked.
  EXPECT_EQ(Summary(), (std::vector<std::string>{"Message:EDTX1.$$$",
                                                 "Message:Auweia - Interner Programmfehler"}));
  EXPECT_EQ(prompts.shown[1].text, kSendBufferFailedText);
  EXPECT_EQ(state->session.Dialogs.AsciiDlgChannel, 0);
}

TEST_F(EditorCommandsTest, AskSaveEditor) {
  // A row gives the queued answers and the expected outcome. `result` is 1 when the caller may go
  // on and discard the text, 0 when it has to stop because a wanted save did not happen.
  struct Case {
    const char* what;
    bool changed;
    std::deque<bool> yesNo;
    std::deque<std::string> files;
    std::deque<int> fileExists;
    int result;
    std::string fileName;
  };
  WriteFile("DA.TXT", "x");
  const std::vector<Case> cases = {
      {"unchanged", false, {}, {}, {}, 1, kNoName},
      {"not to be saved", true, {false}, {}, {}, 1, kNoName},
      {"save dialog cancelled", true, {true}, {""}, {}, 0, kNoName},
      {"overwrite cancelled", true, {true}, {"DA.TXT"}, {kBtnCancel}, 0, kNoName},
      {"saved", true, {true}, {"NEU.TXT"}, {}, 1, "NEU.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Name, text and answers are set anew for each row, so no row depends on what the one before
    // it left behind.
    state->EditorFileName = kNoName;
    view.SetText("Text\n");
    view.SetChanged(c.changed);
    prompts.yesNo = c.yesNo;
    prompts.files = c.files;
    prompts.fileExists = c.fileExists;
    prompts.shown.clear();
    EXPECT_EQ(AskSaveEditor(editor), c.result);
    EXPECT_EQ(state->EditorFileName, c.fileName);
    if (c.changed) {
      ASSERT_FALSE(prompts.shown.empty());
      EXPECT_EQ(prompts.shown[0].title, kNoName);
      EXPECT_EQ(prompts.shown[0].text, kAskSaveText);
    } else {
      EXPECT_TRUE(prompts.shown.empty());
    }
  }
  EXPECT_EQ(ReadFile("NEU.TXT"), "Text\r\n");
  // The row with the cancelled overwrite picked this file, so its old content shows that nothing
  // was written.
  EXPECT_EQ(ReadFile("DA.TXT"), "x");
  EXPECT_FALSE(view.Changed());
}

TEST_F(EditorCommandsTest, CommandsThatGoElsewhereAndUnknownOnes) {
  // A row names a command with the calls the frame must see and the windows that must be
  // activated. Comparing both lists in full also catches a command that does something extra.
  struct Case {
    int command;
    std::vector<std::string> calls;
    std::vector<std::string> windowLog;
  };
  const std::vector<Case> cases = {
      {cmd::kExit, {"post " + std::to_string(cmd::kExit)}, {}},
      {cmd::kCallsignList, {"post " + std::to_string(cmd::kCallsignList)}, {}},
      {cmd::kQrvMonitor, {"post " + std::to_string(cmd::kQrvMonitor)}, {}},
      {cmd::kConnectText, {"post " + std::to_string(cmd::kConnectText)}, {}},
      {cmd::kSessionTiming, {"post " + std::to_string(cmd::kSessionTiming)}, {}},
      {cmd::kProgramStatus, {"post " + std::to_string(cmd::kProgramStatus)}, {}},
      {cmd::kHostModeHelp, {"post " + std::to_string(cmd::kHostModeHelp)}, {}},
      {cmd::kShowMonitor, {}, {"Activate 0"}},
      {cmd::kShowSession1, {}, {"Activate 1"}},
      {cmd::kShowSession2, {}, {"Activate 2"}},
      {cmd::kShowSession3, {}, {"Activate 3"}},
      {cmd::kShowSession4, {}, {"Activate 4"}},
      {cmd::kControlWindow, {}, {"Activate 5"}},
      {cmd::kEditorBlockToClipboard, {"copy"}, {}},
      {cmd::kEditorPaste, {"paste"}, {}},
      {cmd::kTextFont, {"font (open)"}, {}},
      {cmd::kEditorWordWrap, {"wrap on", "menus"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    calls.clear();
    windows.log.clear();
    EXPECT_TRUE(RunEditorCommand(editor, c.command));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(windows.log, c.windowLog);
  }
  // "font (open)" in the table showed the flag up during the dialog; here it is down again, so the
  // dialog can be opened another time.
  EXPECT_FALSE(state->session.Dialogs.FontDlgOpen);
  EXPECT_EQ(editor.editWordWrap, 1);
  calls.clear();
  // The command switches over: the row in the table turned word wrap on, this second run turns it
  // off. The menus are refreshed after the wrap is applied.
  RunEditorCommand(editor, cmd::kEditorWordWrap);
  EXPECT_EQ(calls, (std::vector<std::string>{"wrap off", "menus"}));
  EXPECT_EQ(editor.editWordWrap, 0);

  // An open font dialog is not opened twice.
  calls.clear();
  state->session.Dialogs.FontDlgOpen = true;
  RunEditorCommand(editor, cmd::kTextFont);
  EXPECT_TRUE(calls.empty());

  // Alt+C (cmd::kConnect), the show-editor key of other windows and unknown ids do nothing here.
  for (int command : {cmd::kConnect, cmd::kShowEditor, 0, 307, 999}) {
    SCOPED_TRACE(command);
    // False tells the caller that the id was not handled. No call, window or prompt may come of
    // it.
    EXPECT_FALSE(RunEditorCommand(editor, command));
  }
  EXPECT_TRUE(windows.log.empty());
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(EditorCommandsTest, InfoShowsTheLengthAndWhetherSomethingChanged) {
  state->EditorFileName = "BRIEF.TXT";
  // Five letters, one line end and three digits make 9. The figure is the length in the view;
  // saved with CR LF the same text would take 10 bytes.
  view.SetText("12345\n789");
  view.SetChanged(false);
  RunEditorCommand(editor, cmd::kEditorInfo);
  view.SetChanged(true);
  RunEditorCommand(editor, cmd::kEditorInfo);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].kind, "Information");
  EXPECT_EQ(prompts.shown[0].title, "BRIEF.TXT");
  EXPECT_EQ(prompts.shown[0].text,
            std::string("Es befinden sich 9 Bytes im Editorbuffer.\n") + kInfoUnchangedText);
  EXPECT_EQ(prompts.shown[1].text,
            std::string("Es befinden sich 9 Bytes im Editorbuffer.\n") + kInfoChangedText);
}

TEST_F(EditorCommandsTest, SaveBlockWritesTheSelectionAfterTheQuestion) {
  Type("eins zwei drei\n");
  // "eins " takes positions 0 to 4, so 5 to 9 selects "zwei", the end not included.
  view.SetSelection(5, 9);
  WriteFile("B.BLK", "alt\r\n");
  prompts.files = {"B.BLK"};
  prompts.fileExists = {kBtnOverwrite};
  RunEditorCommand(editor, cmd::kEditorSaveBlock);
  EXPECT_EQ(Summary(),
            (std::vector<std::string>{"SaveAsFile:Textblock speichern", "FileExists:B.BLK"}));
  EXPECT_EQ(prompts.shown[0].text, "*.BLK");
  // The selection replaces the old content, and no line end is added to it.
  EXPECT_EQ(ReadFile("B.BLK"), "zwei");
}

// A print queue that keeps its jobs in a file instead of printing them.
class PrintBlockTest : public EditorCommandsTest {
 protected:
  // Writes a shell script, makes it executable and returns its full path, which can then be run as
  // the print command. The body reads the job from standard input.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = (fs::current_path() / name).string();
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(PrintBlockTest, APrinterNameGoesToThePrintQueueAnyOtherNameToAFile) {
  const std::string job = (fs::current_path() / "job.txt").string();
  const PrintQueue queue(Script("fake-lp", "cat > '" + job + "'"));
  // The editor keeps a pointer to a local object, so the queue has to live as long as commands are
  // run with it.
  editor.printer = &queue;
  Type("Zeile \x84\nzwei\nrest\n");
  view.SetSelection(0, 12);  // "Zeile ä\nzwei"

  // Small letters count as the printer too, so no file called "lpt2" may appear.
  prompts.fileNames = {"lpt2"};
  RunEditorCommand(editor, cmd::kEditorPrintBlock);
  EXPECT_EQ(Summary(), std::vector<std::string>{"FileName:Textblock drucken"});
  EXPECT_EQ(prompts.shown[0].text, "LPT1");  // the stored device is offered
  EXPECT_EQ(state->settings.PrinterDevice, "lpt2");
  // The job file is read right after the command, so the command has to wait until the print
  // program is done. On this way the text is converted, the byte \x84 becoming "ä" in UTF-8.
  EXPECT_EQ(ReadFile(job), "Zeile ä\nzwei");  // UTF-8 with LF line ends
  EXPECT_FALSE(fs::exists("lpt2"));
  EXPECT_EQ(prompts.busyDepth, 0);

  prompts.shown.clear();
  prompts.fileNames = {"DRUCK.TXT"};
  RunEditorCommand(editor, cmd::kEditorPrintBlock);
  // A plain file keeps the editor's own bytes and gets CR LF, unlike the job for the print queue.
  EXPECT_EQ(ReadFile("DRUCK.TXT"), "Zeile \x84\r\nzwei");
  EXPECT_EQ(state->settings.PrinterDevice, "DRUCK.TXT");

  // Cancelled: nothing printed, the device stays.
  fs::remove(job);
  prompts.fileNames = {""};
  RunEditorCommand(editor, cmd::kEditorPrintBlock);
  EXPECT_FALSE(fs::exists(job));
  EXPECT_EQ(state->settings.PrinterDevice, "DRUCK.TXT");
}

TEST_F(PrintBlockTest, WithoutAPrintQueueOrWhenItRefusesTheUserIsTold) {
  struct Case {
    std::string command;
    const char* text;
  };
  // Two commands cannot be started, one by its bare name and one by a path. The third reads the
  // whole job before it exits with 1, so the refusal comes from its exit code and not from a pipe
  // closed early.
  const std::vector<Case> cases = {
      {"quorvex-no-such-lp", kNoPrintQueueText},
      {(fs::current_path() / "missing" / "lp").string(), kNoPrintQueueText},
      {Script("refusing-lp", "cat > /dev/null; exit 1"), kPrintFailedText},
  };
  Type("Text\n");
  view.SetSelection(0, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const PrintQueue queue(c.command);
    editor.printer = &queue;
    prompts.shown.clear();
    prompts.fileNames = {"PRN"};
    RunEditorCommand(editor, cmd::kEditorPrintBlock);
    ASSERT_EQ(Summary(), (std::vector<std::string>{"FileName:Textblock drucken", "Message:PRN"}));
    EXPECT_EQ(prompts.shown[1].text, c.text);
    // A printer name that fails must not be taken as a file name instead.
    EXPECT_FALSE(fs::exists("PRN"));
    // Nothing is lost: the text and its selection are as they were.
    EXPECT_EQ(view.Text(), "Text\n");
    EXPECT_EQ(view.ExportSelection(), "Text");
  }
  EXPECT_FALSE(PrintQueue("quorvex-no-such-lp").Available());
}

}  // namespace
}  // namespace qvrx
