// Session logfiles: the create commands with the file dialog and the exists question, the open
// of the channel's file slot, the text from the cursor, the received text during the fetch, the
// close with its notice, and how the slot is shared with a 7plus capture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Commands.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "session/Capture.h"
#include "session/ChannelCommands.h"
#include "session/Fetch.h"
#include "session/Logfile.h"
#include "support/ChannelCommandRig.h"
#include "support/FakeWindows.h"
#include "support/RecordingTones.h"
#include "support/ScriptedFetchTaps.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

constexpr const char* kCreateErrorText =
    "Sorry - diese Datei konnte nicht angelegt werden. Bitte den Dateinamen prüfen und die "
    "Eingabe wiederholen.\n\n";

// Stands in for the session window during a fetch: it reports itself visible whatever the state,
// and a request to pop up has no effect, so FetchText runs without a real window.
class VisibleFrame : public FetchFrame {
 public:
  bool FrameVisible() const override { return true; }
  void PopUpWindow() override {}
};

// Works on channel 2 with one view attached as its TextCtl. Create() answers the dialogs and opens
// the file slot, then Receive() sends text through the ring and the fetch into both the view and
// the open file. Relative names such as "cap" and full names from Path() are used side by side, so
// the tests need the temporary directory to be the working directory.
class LogfileTest : public test::ChannelCommandRig {
 protected:
  LogfileTest() {
    view.SetTextLimit(state.channels[2].TextLimit);
    state.channels[2].TextCtl = &view;
    fs::create_directory("cap");
    state.settings.SevenPlusDir = "cap";
    state.settings.GoTextDir = "cap";
  }
  // Several tests end with a file still open. Ending the capture on every channel closes it before
  // the state goes away, whichever channel the test used.
  ~LogfileTest() override {
    for (int ch = 0; ch < kChannels; ++ch) EndCapture(state, ch);
  }

  // What the station sends on channel 2, fetched into the view.
  int Receive(std::string_view text, int mark = kMarkReceived) {
    // The whole text is put into the ring first and then fetched in one go. The result is the
    // number of characters fetched, 10 for "verloren?\r", even if the logfile could not take them.
    for (char ch : text) WriteRBuf(state, 2, ch, mark);
    return FetchText(state, 2, view, frame, tones, hooks);
  }
  // Creates a logfile on channel 2 through cmd::kLogCreate or kLogCreateFromCursor with the
  // dialogs' answers.
  void Create(int command, const std::string& name, std::deque<int> exists = {}) {
    // Both answer lists are replaced, so an answer left over from an earlier Create() cannot reach
    // this one. With the default empty list a question about an existing file closes without a
    // button, which leaves the file alone.
    prompts.files = {name};
    prompts.fileExists = std::move(exists);
    Run(command);
  }
  ChannelState& C() { return state.channels[2]; }
  std::string Path(const std::string& name) const { return dir.File(name); }

  VisibleFrame frame;
  test::ScriptedFetchTaps hooks{state};
};

TEST_F(LogfileTest, CreateAsksForTheFileAndOpensANewOneWithoutTheQuestion) {
  state.settings.LogFileMask = "*.LOG";
  std::vector<std::string> during;
  // The flags are set just for the time the dialog is up and are cleared when Run() returns, so
  // they are read from inside the prompt.
  prompts.onShown = [&](const ScriptedPrompts::Shown& s) {
    const DialogFlags& d = state.session.Dialogs;
    during.push_back(s.kind + " " + s.text + " menu " + std::to_string(C().MenuOpen) + " dlg " +
                     std::to_string(d.LogDlgOpen) + " " + std::to_string(d.LogDlgChannel));
  };
  const std::string name = Path("NEU.LOG");
  Create(cmd::kLogCreate, name);

  EXPECT_EQ(prompts.Summary(),
            (std::vector<std::string>{"SaveAsFile:Logfile anlegen für Kanal 2"}));
  EXPECT_EQ(during, (std::vector<std::string>{"SaveAsFile *.LOG menu 1 dlg 1 2"}));
  EXPECT_TRUE(C().LogActive);
  EXPECT_NE(C().LogFile, nullptr);
  EXPECT_EQ(C().LogName, name);
  EXPECT_EQ(C().LogBytes, 0);
  EXPECT_EQ(state.settings.LogFileMask, dir.Path() + "/*.LOG");  // the next dialog starts there
  EXPECT_FALSE(C().MenuOpen);
  EXPECT_FALSE(state.session.Dialogs.LogDlgOpen);
  EXPECT_TRUE(fs::exists(name));
  EXPECT_EQ(ReadBytes(name), "");
}

TEST_F(LogfileTest, AnExistingFileIsAppendedToOverwrittenOrLeftAlone) {
  struct Case {
    const char* name;
    std::deque<int> answer;  // file-dialog answer is always the file
    bool open;
    const char* afterText;  // the file after "neu\n" was received
  };
  const Case cases[] = {
      {"append", {kBtnAppend}, true, "alt\r\nneu\r\n"},
      {"overwrite", {kBtnOverwrite}, true, "neu\r\n"},
      {"cancel", {kBtnCancel}, false, "alt\r\n"},
      {"escape", {}, false, "alt\r\n"},  // the question closed without a button
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string name = Path(std::string(k.name) + ".LOG");
    WriteBytes(name, "alt\r\n");
    // The prompts are shared by all cases; without this the exists question of a later case would
    // not stand at index 1.
    prompts.shown.clear();
    Create(cmd::kLogCreate, name, k.answer);
    ASSERT_EQ(prompts.Summary().size(), 2u);
    EXPECT_EQ(prompts.Summary()[1], "FileExists:" + name);
    EXPECT_EQ(C().LogActive, k.open);
    Receive("neu\n");
    // A line feed counts as one although the file gets CR and LF: "neu\n" adds 4 to LogBytes and 5
    // bytes to the file. The 5 bytes of "alt\r\n" are not counted when appending.
    EXPECT_EQ(C().LogBytes, k.open ? 4 : 0);  // only what this session wrote
    EXPECT_EQ(ReadBytes(name), k.afterText);
    // The slot must be free again, or the next case's create command would be refused without a
    // prompt.
    EndCapture(state, 2);
  }
}

TEST_F(LogfileTest, CancelledFileDialogOpensNothing) {
  prompts.files = {""};
  Run(cmd::kLogCreate);
  EXPECT_FALSE(C().LogActive);
  EXPECT_EQ(C().LogFile, nullptr);
  EXPECT_FALSE(C().MenuOpen);
  EXPECT_FALSE(state.session.Dialogs.LogDlgOpen);
  EXPECT_EQ(prompts.Summary(),
            (std::vector<std::string>{"SaveAsFile:Logfile anlegen für Kanal 2"}));
}

TEST_F(LogfileTest, NothingHappensWhileTheSlotIsTakenOrALogfileDialogIsOpen) {
  C().LogActive = true;  // e.g. a capture
  Run(cmd::kLogCreate);
  Run(cmd::kLogCreateFromCursor);
  C().LogActive = false;
  state.session.Dialogs.LogDlgOpen = true;
  // The dialog flags belong to the whole session state, not to one channel: a dialog for channel 3
  // blocks the commands on channel 2, and the refused commands must leave its flags as they are.
  state.session.Dialogs.LogDlgChannel = 3;
  Run(cmd::kLogCreate);
  Run(cmd::kLogCreateFromCursor);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_FALSE(C().MenuOpen);
  EXPECT_TRUE(state.session.Dialogs.LogDlgOpen);  // the other channel's dialog is still up
  EXPECT_EQ(state.session.Dialogs.LogDlgChannel, 3);
}

TEST_F(LogfileTest, ANameThatIsNoRegularFileIsRefusedWithTheCreateError) {
  fs::create_directory("ordner");
  // Opening a FIFO for writing normally waits for a reader, so a create that did not look at the
  // file type first would hang here instead of failing.
  ASSERT_EQ(::mkfifo(Path("rohr").c_str(), 0600), 0);
  WriteBytes("ziel.txt", "bleibt\r\n");
  fs::create_symlink(Path("ziel.txt"), Path("verweis.LOG"));
  for (const std::string& name : {Path("ordner"), Path("rohr"), Path("verweis.LOG"),
                                  Path("fehlt/neu.LOG"), std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    prompts.shown.clear();
    state.status.SetText("");
    // Whatever is already there is appended to, so nothing would be lost by a mistake.
    Create(cmd::kLogCreate, name, {kBtnAppend});
    EXPECT_FALSE(C().LogActive);
    EXPECT_EQ(C().LogFile, nullptr);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().kind, "Message");
    EXPECT_EQ(prompts.shown.back().title, name);
    EXPECT_EQ(prompts.shown.back().text, kCreateErrorText);
    EXPECT_EQ(state.status.Text(), "Log Open Error (0)");
  }
  EXPECT_EQ(ReadBytes("ziel.txt"), "bleibt\r\n");
}

TEST_F(LogfileTest, AnExistingFileTheUserCannotReadIsNotTruncatedWithoutTheQuestion) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string name = Path("geheim.LOG");
  WriteBytes(name, "alt\r\n");
  // Write permission without read permission: a check that tries to open the file for reading
  // fails as if there were no file, yet opening it for writing would succeed and could cut it to
  // nothing. The mode is put back before the contents are compared.
  ASSERT_EQ(::chmod(name.c_str(), 0200), 0);
  Create(cmd::kLogCreate, name, {kBtnCancel});
  ::chmod(name.c_str(), 0600);
  EXPECT_FALSE(C().LogActive);
  ASSERT_EQ(prompts.Summary().size(), 2u);
  EXPECT_EQ(prompts.Summary()[1], "FileExists:" + name);
  EXPECT_EQ(ReadBytes(name), "alt\r\n");
}

TEST_F(LogfileTest, TheFetchLogsTheReceivedTextAsItIsWithEachLineFeedAsCrLf) {
  const std::string name = Path("rx.LOG");
  Create(cmd::kLogCreate, name);
  Receive("Hallo\rWelt\n");
  Receive("* eigenes\n", kMarkEcho);  // the view shows it, so the logfile has it too
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
  // and the E of "Ende" is one. The CR LF in this text becomes CR CR LF on disk, since the line
  // feed is expanded without regard to the character before it.
  Receive(
      "\x07"
      "Ende\r\n\x84\x94\x81");
  // On disk at once, while the file is still open.
  EXPECT_EQ(ReadBytes(name),
            "Hallo\rWelt\r\n* eigenes\r\n\x07"
            "Ende\r\r\n\x84\x94\x81");
  // Received characters are counted, 31 in all; the file is 34 bytes long because each of the
  // three line feeds gained a CR.
  EXPECT_EQ(C().LogBytes, 11 + 10 + 10);
  // (The view shows a lone CR as a line end.)
  EXPECT_EQ(view.Text(),
            "Hallo\nWelt\n* eigenes\n\x07"
            "Ende\r\n\x84\x94\x81");
}

TEST_F(LogfileTest, FromTheCursorWritesTheBufferTextFirstAndKeepsTheCursor) {
  view.SetText("erste Zeile\r\nzweite Zeile\nletzte");
  const int cursor = 6;  // "Zeile..." from here
  // The selection starts at 2 and its cursor end is at 6. Writing begins at the cursor end, and
  // afterwards both ends are at 6: the cursor is kept, the selection is not.
  view.SetSelection(2, cursor);
  const std::string name = Path("cursor.LOG");
  Create(cmd::kLogCreateFromCursor, name);
  ASSERT_TRUE(C().LogActive);
  // The CR LF after the first line counts as one line end: 5 + 1 + 12 + 1 + 6 gives 25 for
  // LogBytes, while the file has 27 bytes with the two added CRs.
  const std::string fromCursor = "Zeile\nzweite Zeile\nletzte";
  EXPECT_EQ(C().LogBytes, static_cast<std::int32_t>(fromCursor.size()));
  EXPECT_EQ(ReadBytes(name), "Zeile\r\nzweite Zeile\r\nletzte");
  int anchor = -1, at = -1;
  view.GetSelection(anchor, at);
  EXPECT_EQ(anchor, cursor);
  EXPECT_EQ(at, cursor);
  Receive(" Text\r");
  EXPECT_EQ(ReadBytes(name), "Zeile\r\nzweite Zeile\r\nletzte Text\r");
  EXPECT_EQ(C().LogBytes, static_cast<std::int32_t>(fromCursor.size() + 6));
}

TEST_F(LogfileTest, FromTheCursorAtTheEndWritesNothingAtOnce) {
  view.SetText("alles schon da\n");
  view.SetInsertionPoint(view.Length());
  const std::string name = Path("ende.LOG");
  Create(cmd::kLogCreateFromCursor, name);
  ASSERT_TRUE(C().LogActive);
  EXPECT_EQ(C().LogBytes, 0);
  EXPECT_EQ(ReadBytes(name), "");
}

TEST_F(LogfileTest, AppendingFromTheCursorKeepsTheOldContents) {
  const std::string name = Path("alt.LOG");
  WriteBytes(name, "gestern\r\n");
  view.SetText("heute\n");
  view.SetInsertionPoint(0);
  Create(cmd::kLogCreateFromCursor, name, {kBtnAppend});
  EXPECT_EQ(ReadBytes(name), "gestern\r\nheute\r\n");
  EXPECT_EQ(C().LogBytes, 6);
}

// Records, while the view's text is taken, whether another thread could have changed the buffer.
class ProbingView : public MemoryTextView {
 public:
  explicit ProbingView(ChannelState& c) : c_(c) {}
  // The question has to come from another thread, because the calling thread may be the one that
  // holds the mutex, and its own request would not show whether others are kept out. A mutex that
  // was obtained is given back at once, and the join makes the answer final before the text is
  // exported.
  std::string ExportSelection() const override {
    std::thread other([this] {
      lockFree = c_.TextMutex.Request(0);
      if (lockFree) c_.TextMutex.Release();
    });
    other.join();
    ++exports;
    return MemoryTextView::ExportSelection();
  }
  // Starts as true, so a run in which the probe never took place fails the check. Both members are
  // mutable because ExportSelection is const.
  mutable std::atomic<bool> lockFree{true};
  mutable int exports = 0;

 private:
  ChannelState& c_;
};

TEST_F(LogfileTest, TheTextFromTheCursorIsTakenUnderTheTextMutex) {
  ProbingView probe(C());
  probe.SetText("Puffer\n");
  probe.SetInsertionPoint(0);
  // OpenLogSlot takes the name from the channel, so LogName is set before the call.
  C().LogName = Path("mutex.LOG");
  ASSERT_EQ(OpenLogSlot(state, 2, false), 1);
  EXPECT_EQ(WriteCursorLog(state, 2, probe), 7);
  EXPECT_EQ(probe.exports, 1);
  EXPECT_FALSE(probe.lockFree);
  // Released again afterwards.
  std::atomic<bool> free{false};
  std::thread([&] {
    free = C().TextMutex.Request(0);
    if (free) C().TextMutex.Release();
  }).join();
  EXPECT_TRUE(free);
}

TEST_F(LogfileTest, CloseShowsTheNameAndTheByteCountAndFreesTheSlot) {
  const std::string name = Path("zu.LOG");
  Create(cmd::kLogCreate, name);
  Receive("Zwoelf Byte\r");
  ASSERT_EQ(C().LogBytes, 12);
  prompts.shown.clear();
  Run(cmd::kLogClose);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Information");
  EXPECT_EQ(prompts.shown[0].title, name);
  EXPECT_EQ(
      prompts.shown[0].text,
      "Das Logfile für Session 2 wurde erfolgreich angelegt.\nEs wurden 12 Bytes gespeichert.");
  EXPECT_FALSE(C().LogActive);
  EXPECT_EQ(C().LogFile, nullptr);
  EXPECT_EQ(C().LogBytes, 0);
  Receive("danach\r");
  EXPECT_EQ(ReadBytes(name), "Zwoelf Byte\r");
  // Without an open file the command shows nothing.
  prompts.shown.clear();
  Run(cmd::kLogClose);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(LogfileTest, TheMonitorHasItsLogfileToo) {
  MemoryTextView monitor;
  prompts.files = {Path("mon.LOG")};
  RunChannelCommand(state, prompts, tones, &windows, commands, 0, cmd::kLogCreate, monitor);
  ASSERT_TRUE(state.channels[0].LogActive);
  EXPECT_EQ(prompts.shown[0].title, "Logfile anlegen für Kanal 0");
  prompts.shown.clear();
  RunChannelCommand(state, prompts, tones, &windows, commands, 0, cmd::kLogClose, monitor);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(
      prompts.shown[0].text,
      "Das Logfile für Session 0 wurde erfolgreich angelegt.\nEs wurden 0 Bytes gespeichert.");
}

// The header names part 003 of ARCHIV.7PL, which gives the part file ARCHIV.P03. It has no line
// end, so each test adds its own and can use the plain length for the byte counts.
std::string SevenPlusHeader() { return " go_7+. 003 of 012 ARCHIV.7PL 0012345 012 001234 (7PLUS)"; }

TEST_F(LogfileTest, AnOpenLogfileTakesA7plusBlockAsTextAndSavesNoPart) {
  state.settings.SevenPlusAutoSave = 1;
  const std::string name = Path("mit7p.LOG");
  Create(cmd::kLogCreate, name);
  const std::string block = SevenPlusHeader() + "\rzeile 1\r stop_7+. (ARCHIV.P03/12)\r";
  Receive(block);
  // The block has CRs but no line feeds, so it is stored byte for byte.
  EXPECT_EQ(ReadBytes(name), block);
  EXPECT_EQ(C().LogBytes, static_cast<std::int32_t>(block.size()));
  EXPECT_FALSE(C().SevenPlusActive);
  EXPECT_TRUE(fs::is_empty("cap"));
}

TEST_F(LogfileTest, ClosingWhileA7plusBlockRunsClosesThePartAndCallsItALogfile) {
  state.settings.SevenPlusAutoSave = 1;
  Receive(SevenPlusHeader() + "\rzeile 1\r");
  ASSERT_TRUE(C().SevenPlusActive);
  const std::string part = "cap/ARCHIV.P03";
  const std::int32_t bytes = C().LogBytes;
  // A part counts its characters without line ends: the header and the 7 of "zeile 1". The file
  // below is 4 bytes longer because each of its two lines ends with CR LF.
  EXPECT_EQ(bytes, static_cast<std::int32_t>(SevenPlusHeader().size() + 7));

  // The create items are refused meanwhile: the slot holds the part.
  Run(cmd::kLogCreate);
  EXPECT_TRUE(prompts.shown.empty());

  Run(cmd::kLogClose);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, part);
  EXPECT_EQ(prompts.shown[0].text,
            "Das Logfile für Session 2 wurde erfolgreich angelegt.\nEs wurden " +
                std::to_string(bytes) + " Bytes gespeichert.");
  EXPECT_FALSE(C().LogActive);
  EXPECT_FALSE(C().SevenPlusActive);

  // The rest of the block goes nowhere; the part stays as it was when it was closed.
  Receive("zeile 2\r stop_7+. (ARCHIV.P03/12)\r");
  EXPECT_EQ(ReadBytes(part), SevenPlusHeader() + "\r\nzeile 1\r\n");
  EXPECT_FALSE(C().LogActive);
  // And the slot takes a logfile again.
  Create(cmd::kLogCreate, Path("danach.LOG"));
  EXPECT_TRUE(C().LogActive);
}

TEST_F(LogfileTest, AFailedWriteIsReportedAndTheTextStillReachesTheView) {
  // On Linux /dev/full can be opened, but writes to it fail with ENOSPC once they leave the stdio
  // buffer.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  // The slot is filled by hand because the create command refuses a device.
  C().LogName = "/dev/full";
  C().LogFile = full;
  C().LogActive = true;
  std::string scanned;
  hooks.scanReceivedChar = [&](int, char b) { scanned += b; };
  EXPECT_EQ(Receive("verloren?\r"), 10);
  // Named once for its box, with the system's reason.
  std::vector<WriteFailure> failures = state.WriteFailures.Take();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].file, "/dev/full");
  EXPECT_EQ(failures[0].error, ENOSPC);
  // Text that could not be written is not counted, so the close notice below says 0 bytes.
  EXPECT_EQ(C().LogBytes, 0);
  EXPECT_EQ(view.Text(), "verloren?\n");
  EXPECT_EQ(scanned, "verloren?\r");
  // The next text comes in as well, and the close still tells what was written.
  EXPECT_EQ(Receive("weiter\r"), 7);
  EXPECT_EQ(view.Text(), "verloren?\nweiter\n");
  // Take() emptied the list above, so an empty list here means that the second failed write added
  // nothing.
  EXPECT_TRUE(state.WriteFailures.Take().empty()) << "a second box for the same open file";
  Run(cmd::kLogClose);
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(
      prompts.shown.back().text,
      "Das Logfile für Session 2 wurde erfolgreich angelegt.\nEs wurden 0 Bytes gespeichert.");
  EXPECT_FALSE(C().LogActive);
}

TEST_F(LogfileTest, AFailedWriteFromTheCursorIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  C().LogFile = full;
  C().LogActive = true;
  view.SetText("Text\n");
  view.SetInsertionPoint(0);
  C().LogName = "/dev/full";
  WriteCursorLog(state, 2, view);
  const std::vector<WriteFailure> failures = state.WriteFailures.Take();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].file, "/dev/full");
  EXPECT_EQ(failures[0].error, ENOSPC);
  // The failed write costs nothing on the screen: text and cursor stay as they were.
  EXPECT_EQ(view.Text(), "Text\n");
  EXPECT_EQ(view.InsertionPoint(), 0);
}

}  // namespace
}  // namespace qvrx
