// The fetch of received text on both text views: the in-memory one and the Qt one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/ui/QtTextView.h"
#include "core/ui/SessionTextView.h"
#include "platform/Tones.h"
#include "session/Fetch.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingTones.h"
#include "support/ScriptedFetchTaps.h"

namespace qvrx {
namespace {

// One parameter of the suite: kind decides which view SetUp builds, and name labels the test
// instance and failure messages.
struct ViewKind {
  const char* name;
  enum { kMemory, kQt, kSession } kind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewKind. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const ViewKind& kind, std::ostream* os) { *os << kind.name; }

// Stands in for the program window. A popup makes it visible, as a real one would, so popups
// counts the requests while visible is the state that later queries see.
class FakeFrame : public FetchFrame {
 public:
  bool visible = true;
  int popups = 0;
  bool FrameVisible() const override { return visible; }
  void PopUpWindow() override {
    ++popups;
    visible = true;
  }
};

// Lines of 99 characters and a line feed, so that every multiple of 100 starts a line.
std::string Lines(int length) {
  std::string text;
  text.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const int col = i % 100;
    text += col == 99 ? '\n' : static_cast<char>('A' + (i / 100) % 26);
  }
  return text;
}

// Runs each test on all three views. A test puts bytes into the receive ring with Receive, moves
// them into the view with Fetch, then reads the view, the recorded tones and the channel state.
// SetUp leaves channel 2 selected.
class FetchTest : public ::testing::TestWithParam<ViewKind> {
 protected:
  void SetUp() override {
    test::EnsureApp();
    state.settings.StandbyWaitSec = 25;
    // Widgets are shown and sized, so that the first visible character means what it shows.
    if (GetParam().kind == ViewKind::kQt) {
      auto qt = QtTextView::Create();
      // The raw pointers edit, session and shown are taken before the move, because view owns the
      // object afterwards. They stay null for the kinds they don't fit, and tests use that to skip
      // checks.
      edit = qt->Edit();
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      shown = edit;
      view = std::move(qt);
    } else if (GetParam().kind == ViewKind::kSession) {
      auto own = std::make_unique<SessionTextView>();
      session = own.get();
      shown = session;
      view = std::move(own);
    } else {
      view = std::make_unique<MemoryTextView>();
    }
    if (shown) {
      shown->resize(500, 300);
      shown->show();
    }
    // Has to come last: it needs the finished view to set the limit and to enter it in the
    // channel.
    UseChannel(2);
  }

  // Points Receive and Fetch at another channel and gives the shared view that channel's text
  // limit. The channel used before keeps its TextCtl, which is the same view.
  void UseChannel(int ch) {
    channel = ch;
    view->SetTextLimit(state.channels[ch].TextLimit);
    state.channels[ch].TextCtl = view.get();
  }

  // Only fills the ring; the view sees nothing until Fetch. The mark is written with every
  // character and tells the fetch whether the byte came from the station, from an echo or from a
  // status message.
  void Receive(std::string_view text, int mark = kMarkReceived) {
    for (char c : text) WriteRBuf(state, channel, c, mark);
  }

  int Fetch() {
    const int n = FetchText(state, channel, *view, frame, tones, hooks);
    // Lets the widgets finish pending layout and scrolling, so that positions read after the fetch
    // are settled.
    QApplication::processEvents();
    return n;
  }

  // Returns "anchor:cursor" in that order, so a backward selection such as 12000:100 stays
  // distinguishable from 100:12000.
  std::string Sel() const {
    int a = 0, c = 0;
    view->GetSelection(a, c);
    return std::to_string(a) + ":" + std::to_string(c);
  }

  ProgramState state;
  RecordingTones tones;
  FakeFrame frame;
  // Takes a reference to state on construction, so state has to be declared above it.
  test::ScriptedFetchTaps hooks{state};
  std::unique_ptr<TextView> view;
  QPlainTextEdit* edit = nullptr;
  SessionTextView* session = nullptr;
  QWidget* shown = nullptr;  // the widget of a Qt or session view
  int channel = 2;
};

// Everything that received text could trigger is armed: click, popup beep, hidden window and
// standby. With nothing in the ring, none of it may happen.
TEST_P(FetchTest, EmptyRingChangesNothing) {
  ChannelState& c = state.channels[channel];
  c.ClickOnRx = 1;
  c.PopupBeep = 1;
  c.PollState = PollLevel::kStandby;
  c.StandbyCountdown = 7;
  frame.visible = false;
  view->SetText("alt");
  // Cleared after SetText, so that a set flag at the end could come only from the fetch.
  view->SetChanged(false);
  EXPECT_EQ(Fetch(), 0);
  EXPECT_TRUE(tones.Played().empty());
  EXPECT_EQ(frame.popups, 0);
  EXPECT_EQ(c.StandbyCountdown, 7);
  EXPECT_EQ(c.PollState.load(), PollLevel::kStandby);
  EXPECT_FALSE(view->Changed());
}

// The cut is decided on the length before the insert. Channel 2 has a limit of 20000, so 19001 is
// above 19000 and becomes 19001 - 3000 + 5 = 16006. The monitor cuts above 5000: 5001 - 3000 + 5 =
// 2006.
TEST_P(FetchTest, TrimsTheOldest3000CharactersAboveTheLimitLess1000) {
  struct Case {
    int channel;
    int before;
    int after;  // length after the insert of 5 characters
  } cases[] = {
      {2, 19001, 16006},                   // cut to 16001 before the insert
      {2, 19000, 19005},                   // not cut
      {2, 12000, 12005}, {0, 5001, 2006},  // the monitor's limit is 6000
      {0, 5000, 5005},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.channel) + "/" + std::to_string(k.before));
    UseChannel(k.channel);
    const std::string old = Lines(k.before);
    view->SetText(old);
    Receive("12345");
    Fetch();
    EXPECT_EQ(view->Length(), k.after);
    // Tells the cut cases from the others by length: 16006 - 5 is less than 19001, so 3000
    // characters are gone from the front; 19005 - 5 equals 19000, so the old text is whole.
    const std::string expected = (k.after - 5 < k.before ? old.substr(3000) : old) + "12345";
    EXPECT_EQ(view->Text(), expected);
    EXPECT_EQ(view->InsertionPoint(), k.after);
  }
}

TEST_P(FetchTest, AFullDrainNeverPassesTheLimit) {
  // 19000 characters are not cut, and 999 more still fit into the 20000.
  view->SetText(Lines(19000));
  Receive(std::string(999, 'x'));
  EXPECT_EQ(Fetch(), 999);
  EXPECT_EQ(view->Length(), 19999);
  EXPECT_EQ(view->Text().substr(19000), std::string(999, 'x'));
}

// The place is kept only with the setting on and the cursor more than 200 characters before the
// end: 201 is kept, 200 is not. In the last case the cursor is at the very start, yet only 150
// from the end, so the view still follows.
TEST_P(FetchTest, KeepCursorHoldsThePlaceOnlyFurtherThan200FromTheEnd) {
  struct Case {
    int keepSetting;
    int length;
    int cursor;
    bool kept;
  } cases[] = {
      {1, 10000, 10000 - 201, true},
      {1, 10000, 10000 - 200, false},
      {0, 10000, 2000, false},
      {1, 150, 0, false},  // a short buffer follows the text
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.length - k.cursor) + " from the end, setting " +
                 std::to_string(k.keepSetting));
    state.settings.KeepCursor = static_cast<std::uint16_t>(k.keepSetting);
    view->SetText(Lines(k.length));
    // Scrolls long texts to a place far above the end, so that a jump to the end shows as a larger
    // first visible character.
    const int first = k.length >= 10000 ? 2000 : 0;
    view->SetFirstVisibleChar(first);
    // A selection of 10 characters, cut off at 0, lets the test see both ends move or stay: for
    // the first case it is 9789:9799.
    view->SetSelection(k.cursor - 10 < 0 ? 0 : k.cursor - 10, k.cursor);
    QApplication::processEvents();
    // Read back after the events rather than taken from the case, because setting the selection
    // may have scrolled the view away from the requested place.
    const std::string before = Sel();
    const int firstBefore = view->FirstVisibleChar();
    Receive("neu\r\n");
    Fetch();
    EXPECT_EQ(view->Length(), k.length + 5);
    if (k.kept) {
      EXPECT_EQ(Sel(), before);
      EXPECT_EQ(view->FirstVisibleChar(), firstBefore);
    } else {
      EXPECT_EQ(Sel(), std::to_string(k.length + 5) + ":" + std::to_string(k.length + 5));
      // A text of 150 characters is only two lines and has nothing to scroll, so the check is left
      // to the long texts in a real widget.
      if (shown && k.length > 1000) {
        EXPECT_GT(view->FirstVisibleChar(), firstBefore);  // scrolled to the end
      }
    }
  }
}

// Anchor, cursor and first visible character are each adjusted on their own. A position of 3000 or
// less keeps its number, a larger one loses 3000: 3001 becomes 1 and 12000 becomes 9000. Anchor
// 3000 with cursor 3001 therefore ends as 3000:1, with the order reversed.
TEST_P(FetchTest, KeptPositionsUpTo3000StayAndLaterOnesMoveBack3000AcrossACut) {
  state.settings.KeepCursor = 1;
  struct Case {
    int anchor, cursor, first;
    int anchorAfter, cursorAfter, firstAfter;
  } cases[] = {
      {3000, 3001, 3000, 3000, 1, 3000},
      {2999, 12000, 6000, 2999, 9000, 3000},
      {15000, 100, 2900, 12000, 100, 2900},
      {3001, 3000, 5000, 1, 3000, 2000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.anchor) + "/" + std::to_string(k.cursor) + "/" +
                 std::to_string(k.first));
    view->SetText(Lines(19001));
    view->SetFirstVisibleChar(k.first);
    view->SetSelection(k.anchor, k.cursor);
    if (shown) view->SetFirstVisibleChar(k.first);  // setting the selection may have scrolled
    QApplication::processEvents();
    // Stops here if the start position was not reached, since firstAfter is worked out from it.
    // The cases use multiples of 100 because those are line starts.
    ASSERT_EQ(view->FirstVisibleChar(), k.first);
    Receive("abc");
    Fetch();
    EXPECT_EQ(view->Length(), 16004);
    EXPECT_EQ(Sel(), std::to_string(k.anchorAfter) + ":" + std::to_string(k.cursorAfter));
    EXPECT_EQ(view->FirstVisibleChar(), k.firstAfter);
  }
}

// A lone CR is stored as LF, while a CR LF pair keeps both characters, so positions match the
// received bytes one to one. The first fetch brings 9 bytes and the second 2, which with the "x"
// makes 12.
TEST_P(FetchTest, CrLfAndCrLfEachEndOneLineWithOnePositionPerByte) {
  view->SetText("x");
  view->SetInsertionPoint(1);
  Receive("a\rb\nc\r\nd\r");
  Fetch();
  Receive("\ne");  // the LF of a pair that arrived in two fetches
  Fetch();
  EXPECT_EQ(view->Length(), 1 + 9 + 2);
  EXPECT_EQ(view->Text(), "xa\nb\nc\r\nd\r\ne");
  if (edit) {
    // A pair counted as two line ends would give 7 here, one more for c and one more for d.
    EXPECT_EQ(edit->document()->blockCount(), 5);  // xa, b, c, d, e
  }
  if (session) {
    EXPECT_EQ(session->LineCount(), 5);
  }
  view->SetSelection(0, view->Length());
  // Export writes every line end as CR LF, whichever form was received.
  EXPECT_EQ(view->ExportSelection(), "xa\r\nb\r\nc\r\nd\r\ne");
}

// Each tone is a pair whose second number is the duration, as the BellMs values show. The click or
// the popup beep sounds first, then one bell per Ctrl-G. The popup beep needs a hidden window, but
// the window pops up even with the beep off, as in the third case.
TEST_P(FetchTest, ClickBellsAndThePopupOfAHiddenWindow) {
  ChannelState& c = state.channels[channel];
  struct Case {
    int click, popupBeep, bellMs;
    bool visible;
    std::vector<std::pair<int, int>> tones;
    int popups;
  } cases[] = {
      {1, 1, 80, true, {{50, 10}, {1000, 80}, {1000, 80}}, 0},
      {0, 1, 80, false, {{2000, 60}, {2100, 60}, {1000, 80}, {1000, 80}}, 1},
      {1, 0, 0, false, {{50, 10}}, 1},
      {0, 0, 120, true, {{1000, 120}, {1000, 120}}, 0},
  };
  for (const Case& k : cases) {
    // A new recorder for each case keeps the tones apart. Fetch would use the one of the fixture,
    // so FetchText is called directly.
    RecordingTones fresh;
    c.ClickOnRx = k.click;
    c.PopupBeep = k.popupBeep;
    c.BellMs = k.bellMs;
    frame.visible = k.visible;
    frame.popups = 0;
    Receive("x\x07y\x07z");
    FetchText(state, channel, *view, frame, fresh, hooks);
    EXPECT_EQ(fresh.Played(), k.tones);
    EXPECT_EQ(frame.popups, k.popups);
  }
  // The Ctrl-G characters stay in the text, and the four cases add up because the view is not
  // emptied between them.
  EXPECT_EQ(view->Text(), "x\x07y\x07zx\x07y\x07zx\x07y\x07zx\x07y\x07z");
}

TEST_P(FetchTest, ReceivedTextResetsTheStandbyCountdownAndWakesAStandbyChannel) {
  ChannelState& c = state.channels[channel];
  for (PollLevel poll : {PollLevel::kStandby, PollLevel::kActive, PollLevel::kBusy}) {
    c.PollState = poll;
    c.StandbyCountdown = 3;
    Receive("t");
    Fetch();
    EXPECT_EQ(c.StandbyCountdown, 1000);  // 25 s in 25 ms ticks
    // Only standby is raised to active; an active or busy channel keeps its level although its
    // countdown is reset too.
    EXPECT_EQ(c.PollState.load(), poll == PollLevel::kStandby ? PollLevel::kActive : poll);
  }
}

// Each second is 40 ticks of 25 ms, so 200 gives 8000 and 1 gives 40. Values out of range count as
// 25 s for the countdown, but the stored setting is left as it is.
TEST_P(FetchTest, StandbyWaitSecOutOfItsRangeTakesItsDefault) {
  ChannelState& c = state.channels[channel];
  struct Case {
    std::int32_t stored;
    int countdown;  // 25 s, the default, for a value out of range
  } cases[] = {{200, 8000}, {1, 40}, {2147483647, 1000}, {0, 1000}, {-7, 1000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    state.settings.StandbyWaitSec = k.stored;
    Receive("t");
    Fetch();
    EXPECT_EQ(c.StandbyCountdown, k.countdown);
    EXPECT_EQ(state.settings.StandbyWaitSec, k.stored);
  }
  // Three of the cases report an error; the text holds just the last one, for -7.
  EXPECT_EQ(state.status.Text(), "QVRX.INI: StandbyWaitSec außerhalb des Bereichs (-7)");
}

// Echoed text, marked kMarkEcho, reaches the log and the view but not the scanner.
TEST_P(FetchTest, ScannerSeesStationBytesAndTheLogGetsAllButDuringACapture) {
  ChannelState& c = state.channels[channel];
  std::string scanned;
  hooks.scanReceivedChar = [&](int ch, char b) {
    EXPECT_EQ(ch, channel);
    scanned += b;
  };
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  c.LogFile = log;
  c.LogActive = true;
  Receive("von ihm ");
  Receive("* eigenes\n", kMarkEcho);
  Receive("weiter");
  Fetch();
  EXPECT_EQ(scanned, "von ihm weiter");
  // 8 + 10 + 6 received characters. The file holds 25 bytes, as the one LF is written as CR LF and
  // the count is taken without the added CR.
  EXPECT_EQ(c.LogBytes, 24);
  c.GoTextActive = true;  // a capture uses the file slot: nothing goes to the log meanwhile
  Receive("block");
  Fetch();
  EXPECT_EQ(c.LogBytes, 24);
  // Switching a C stream from writing to reading needs a reposition in between; this also flushes
  // what was written.
  std::rewind(log);
  char buf[64] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf, log);
  EXPECT_EQ(std::string(buf, n), "von ihm * eigenes\r\nweiter");  // a text file: LF as CR LF
  // Taken out of the channel before closing, so that the state never holds a closed file.
  c.LogFile = nullptr;
  std::fclose(log);
  EXPECT_EQ(view->Text(), "von ihm * eigenes\nweiterblock");
}

// The program's scanner gets both the station's bytes and the places where the TNC's link status
// messages begin: a message ends the station's line and its text is not taken for the station's.
TEST_P(FetchTest, TheProgramsScannerHandsOnRemoteCommandsAndEndsLinesAtStatusMessages) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> received;  // text and mark, in order
    std::vector<std::string> commands;
  };
  const std::vector<Case> cases{
      {"a remote command line", {{"//VER\r", kMarkReceived}}, {"//VER"}},
      {"a line cut by a status message",
       {{"//VE", kMarkReceived},
        {"\n", kMarkStatusLf},
        {std::string("(2) CONNECTED to //DL1ABC\0", 26), kMarkReceived},
        {"R\r//HELP\r", kMarkReceived}},
       {"//HELP"}},
      {"not allowed on the channel", {{"//VER\r", kMarkReceived}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Permission follows from the expected result: no expected commands means a channel without
    // permission. A new case that is allowed but yields no command would need a field of its own.
    state.channels[channel].RemoteAllowed = k.commands.empty() ? 0 : 1;
    std::vector<std::string> seen;
    hooks.remoteCommand = [&](int ch, std::string_view line) {
      EXPECT_EQ(ch, channel);
      seen.emplace_back(line);
    };
    for (const auto& [text, mark] : k.received) Receive(text, mark);
    Fetch();
    EXPECT_EQ(seen, k.commands);
  }
}

// No LogFile is set: LogActive and the hook are enough. The hook gets the CR as received, without
// the line end conversion of the file.
TEST_P(FetchTest, ALogHookTakesTheTextInsteadOfTheFile) {
  ChannelState& c = state.channels[channel];
  c.LogActive = true;
  std::string logged;
  hooks.writeLog = [&](int, std::string_view text) { logged += text; };
  Receive("Zeile\r");
  Fetch();
  EXPECT_EQ(logged, "Zeile\r");
}

// The last argument turns the name into the suffix of each test, so names have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Views, FetchTest,
                         ::testing::Values(ViewKind{"Memory", ViewKind::kMemory},
                                           ViewKind{"Qt", ViewKind::kQt},
                                           ViewKind{"Session", ViewKind::kSession}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvrx
