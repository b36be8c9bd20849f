// Received text in the station's charset on the Qt text view: what the window shows, while
// every position stays one received byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/ui/QtTextView.h"
#include "core/ui/SessionTextView.h"
#include "session/Fetch.h"
#include "session/SessionBuffers.h"
#include "session/ui/ChannelWindow.h"
#include "support/FakeWindows.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// The document as the window draws it: the zero-width positions left out, LF for line ends.
std::string Shown(const QtTextView& view) {
  QString text = view.Edit()->toPlainText();
  text.remove(QChar(0x200B));
  return text.toStdString();
}

// The lines the session view shows, joined by LF.
std::string Shown(const SessionTextView& view) {
  QStringList lines;
  for (int i = 0; i < view.LineCount(); ++i) lines << view.ShownLine(i);
  return lines.join(QChar(u'\n')).toStdString();
}

// A view that shows charsets, and the text it shows.
struct CharsetViewKind {
  const char* name;
  std::function<std::unique_ptr<TextView>()> make;
  std::function<std::string(const TextView&)> shown;
};

void PrintTo(const CharsetViewKind& kind, std::ostream* os) { *os << kind.name; }

const CharsetViewKind kQtKind{
    "Qt", [] { return std::unique_ptr<TextView>(QtTextView::Create()); },
    [](const TextView& v) { return Shown(dynamic_cast<const QtTextView&>(v)); }};
const CharsetViewKind kSessionKind{
    "Session", [] { return std::unique_ptr<TextView>(std::make_unique<SessionTextView>()); },
    [](const TextView& v) { return Shown(dynamic_cast<const SessionTextView&>(v)); }};

std::string KindName(const ::testing::TestParamInfo<CharsetViewKind>& info) {
  return info.param.name;
}

class CharsetViewTest : public ::testing::TestWithParam<CharsetViewKind> {
 protected:
  CharsetViewTest() {
    test::EnsureApp();
    view = GetParam().make();
  }
  std::string Shown() const { return GetParam().shown(*view); }
  std::unique_ptr<TextView> view;
};

TEST_P(CharsetViewTest, BytesShowAsTheCharsetReadsThemAndStayBytes) {
  const struct {
    std::string bytes;
    Charset charset;
    std::optional<std::string> shown;  // a lone half of a pair has no text of its own
  } cases[] = {
      {"Gr\x81\xE1"
       "e\r\n",
       Charset::Cp850, "Grüße\n"},
      {"Gr\x81\xE1"
       "e\r\n",
       Charset::Cp437, "Grüße\n"},
      {"Gr\xFC\xDF"
       "e\r\n",
       Charset::Latin1, "Grüße\n"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e\r\n",
       Charset::Utf8, "Grüße\n"},
      {"\xB5\xE0\xEE", Charset::Cp437, "╡αε"},
      {"\xF0\x9F\x98\x80 ok\n\xE2\x82\xAC", Charset::Utf8, "😀 ok\n€"},
      {"bad \x81\n", Charset::Utf8, "bad \uFFFD\n"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", Charset::Utf8, "😀😀"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bytes);
    view->SetText("");
    view->InsertAs(k.bytes, k.charset);
    EXPECT_EQ(Shown(), k.shown);
    EXPECT_EQ(view->Length(), static_cast<int>(k.bytes.size()));
    std::string expected = k.bytes;  // Text() has LF line ends with the CR of CR LF kept
    EXPECT_EQ(view->Text(), expected);
    view->SetSelection(0, view->Length());
    std::string exported;
    for (std::size_t i = 0; i < k.bytes.size(); ++i) {
      if (k.bytes[i] == '\n' && i > 0 && k.bytes[i - 1] == '\r') continue;
      exported += k.bytes[i] == '\n' || k.bytes[i] == '\r' ? std::string("\r\n")
                                                           : std::string(1, k.bytes[i]);
    }
    EXPECT_EQ(view->ExportSelection(), exported);
  }
}

TEST_P(CharsetViewTest, AUtf8CharacterCutBetweenInsertsShowsWholeOnceItsRestCame) {
  view->InsertAs("Gr\xC3", Charset::Utf8);
  EXPECT_EQ(Shown(), "Gr\uFFFD");
  view->InsertAs("\xBC\xC3", Charset::Utf8);
  view->InsertAs(
      "\x9F"
      "e \xF0\x9F",
      Charset::Utf8);
  view->InsertAs("\x98", Charset::Utf8);
  view->InsertAs("\x80", Charset::Utf8);
  EXPECT_EQ(Shown(), "Grüße 😀");
  EXPECT_EQ(view->Text(),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x98\x80");
  EXPECT_EQ(view->InsertionPoint(), view->Length());
  // Shown as code page 850 first (Auto before the line was decided), then completed as UTF-8.
  view->SetText("");
  view->Insert("x\xC3");
  view->InsertAs("\xA4y", Charset::Utf8);
  EXPECT_EQ(Shown(), "xäy");
  EXPECT_EQ(view->Text(), "x\xC3\xA4y");
}

// New text after charset text (a buffer cleared, a file loaded) is plain code page 850: it
// takes over no kept byte of what stood there before.
TEST_P(CharsetViewTest, TextSetAfterCharsetTextKeepsNoByteOfIt) {
  view->InsertAs("\xE2\x82\xAC", Charset::Utf8);
  view->SetText(
      "Gr\x81\xE1"
      "e\n");
  view->SetInsertionPoint(view->Length());
  view->InsertAs("\xC3\xBC", Charset::Utf8);
  EXPECT_EQ(Shown(), "Grüße\nü");
  EXPECT_EQ(view->Text(),
            "Gr\x81\xE1"
            "e\n\xC3\xBC");
  view->SetSelection(0, view->Length());
  EXPECT_EQ(view->ExportSelection(),
            "Gr\x81\xE1"
            "e\r\n\xC3\xBC");
}

TEST_P(CharsetViewTest, TrimmingThroughACharacterKeepsTheRestsBytes) {
  const struct {
    std::string bytes;
    int cut;                           // positions the trim removes from the start
    std::optional<std::string> shown;  // a lone half of a pair has no text of its own
    std::string copied;                // what the whole selection gives the clipboard
  } cases[] = {
      {"\xC3\xA4\xC3\xB6\r\nrest", 1, "ö\nrest", "ö\nrest"},         // inside "ä"
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80!", 1, std::nullopt, "😀!"},  // between the halves
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80!", 4, "😀!", "😀!"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bytes);
    view->SetText("");
    view->InsertAs(k.bytes, Charset::Utf8);
    view->SetSelection(0, k.cut);
    view->Insert("");
    EXPECT_EQ(view->Text(), k.bytes.substr(static_cast<std::size_t>(k.cut)));
    EXPECT_EQ(view->Length(), static_cast<int>(k.bytes.size()) - k.cut);
    if (k.shown) {
      EXPECT_EQ(Shown(), *k.shown);
    }
    view->SetSelection(0, view->Length());
    EXPECT_EQ(view->SelectionAsShown(), k.copied);
  }
}

// Code page 850 and a station's charset in one line (the charset was switched while it came),
// then edits that split and cut the line: each byte keeps the character it showed.
TEST_P(CharsetViewTest, CharsetsMeetInOneLineAndEditsKeepWhatEachByteShows) {
  view->Insert("DOS \x81 ");
  view->InsertAs("UTF \xC3\xBC \xF0\x9F\x98\x80", Charset::Utf8);
  view->Insert(" \x84");
  view->InsertAs(" \xFC", Charset::Latin1);
  EXPECT_EQ(Shown(), "DOS ü UTF ü 😀 ä ü");
  const std::string bytes = "DOS \x81 UTF \xC3\xBC \xF0\x9F\x98\x80 \x84 \xFC";
  EXPECT_EQ(view->Text(), bytes);
  view->SetSelection(0, view->Length());
  EXPECT_EQ(view->SelectionAsShown(), "DOS ü UTF ü 😀 ä ü");
  // A line end put in before the UTF-8 "ü", then the code page 850 one cut out.
  view->SetInsertionPoint(10);
  view->Insert("\r");
  EXPECT_EQ(Shown(), "DOS ü UTF \nü 😀 ä ü");
  view->SetSelection(4, 5);
  view->Insert("");
  EXPECT_EQ(Shown(), "DOS  UTF \nü 😀 ä ü");
  EXPECT_EQ(view->Text(), "DOS  UTF \n\xC3\xBC \xF0\x9F\x98\x80 \x84 \xFC");
  view->SetSelection(0, view->Length());
  EXPECT_EQ(view->SelectionAsShown(), "DOS  UTF \nü 😀 ä ü");
  // Joined again: the line end taken out.
  view->SetSelection(9, 10);
  view->Insert("");
  EXPECT_EQ(Shown(), "DOS  UTF ü 😀 ä ü");
  EXPECT_EQ(view->Length(), static_cast<int>(bytes.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(Views, CharsetViewTest, ::testing::Values(kQtKind, kSessionKind),
                         KindName);

class CharsetFetchTest : public ::testing::TestWithParam<CharsetViewKind> {
 protected:
  class Frame : public FetchFrame {
   public:
    bool FrameVisible() const override { return true; }
    void PopUpWindow() override {}
  };

  CharsetFetchTest() {
    test::EnsureApp();
    view = GetParam().make();
    view->SetTextLimit(state.channels[2].TextLimit);
    state.channels[2].LinkState = TncLinkState::kInfoTransfer;
  }

  void Receive(std::string_view text) {
    for (char c : text) WriteRBuf(state, 2, c, kMarkReceived);
    FetchText(state, 2, *view, frame, tones, hooks);
  }
  std::string Shown() const { return GetParam().shown(*view); }

  ProgramState state;
  RecordingTones tones;
  Frame frame;
  DefaultFetchTaps hooks{state};
  std::unique_ptr<TextView> view;
};

TEST_P(CharsetFetchTest, AutoShowsAMixedStreamLineByLine) {
  const std::string stream[] = {
      "DOS: Gr\x81\xE1"
      "e\r",
      "Linux: Gr\xC3\xBC\xC3\x9F"
      "e\rhalb \xC3",
      "\xA4\r",
      "wieder DOS: \x84\r",
  };
  std::string all;
  for (const std::string& drain : stream) {
    Receive(drain);
    all += drain;
  }
  EXPECT_EQ(Shown(), "DOS: Grüße\nLinux: Grüße\nhalb ä\nwieder DOS: ä\n");
  EXPECT_EQ(view->Length(), static_cast<int>(all.size()));
  EXPECT_EQ(view->Text(), std::string("DOS: Gr\x81\xE1"
                                      "e\nLinux: Gr\xC3\xBC\xC3\x9F"
                                      "e\nhalb \xC3\xA4\nwieder DOS: \x84\n"));
  EXPECT_TRUE(state.channels[2].StationSentUtf8);
}

TEST_P(CharsetFetchTest, AutoLeavesCodePage850TextAsThePlainInsertShowsIt) {
  // Every byte but the line ends, as code page 850 text from a DOS station.
  std::string bytes;
  for (int b = 0x20; b < 0x100; ++b) bytes += static_cast<char>(b);
  bytes += "\r\n\xE1";
  Receive(bytes);
  auto plain = GetParam().make();
  plain->SetTextLimit(view->TextLimit());
  plain->Insert(bytes);
  if (auto* qt = dynamic_cast<QtTextView*>(view.get())) {
    EXPECT_EQ(qt->Edit()->toPlainText(), dynamic_cast<QtTextView&>(*plain).Edit()->toPlainText());
  }
  EXPECT_EQ(Shown(), GetParam().shown(*plain));
  EXPECT_EQ(view->Text(), plain->Text());
  EXPECT_FALSE(state.channels[2].StationSentUtf8);
}

INSTANTIATE_TEST_SUITE_P(Views, CharsetFetchTest, ::testing::Values(kQtKind, kSessionKind),
                         KindName);

// SESSION<n>.SAV read back at start into a window with a charset of its own: shown as the
// charset reads it, the bytes and positions those of the file (CR LF read as LF), and saved
// again byte for byte.
TEST(CharsetRestore, ASavedBufferComesBackInTheWindowsCharset) {
  test::EnsureApp();
  const struct {
    Charset charset;
    std::string file;
    std::string shown;
  } cases[] = {
      {Charset::Utf8,
       "Gr\xC3\xBC\xC3\x9F"
       "e\r\n\xF0\x9F\x98\x80 und \xE2\x82\xAC\r\n",
       "Grüße\n😀 und €\n"},
      {Charset::Latin1,
       "Gr\xFC\xDF"
       "e\r\n",
       "Grüße\n"},
      {Charset::Cp437, "\xB5\xE0\xEE\r\n", "╡αε\n"},
      {Charset::Cp850,
       "Gr\x81\xE1"
       "e\r\n",
       "Grüße\n"},
      // Under Auto each line by itself, as it was shown when it came.
      {Charset::Auto,
       "DOS: Gr\x81\xE1"
       "e\r\nLinux: Gr\xC3\xBC\xC3\x9F"
       "e\r\nASCII\r\nLinux \xC3\xA4\r\nDOS \x84",
       "DOS: Grüße\nLinux: Grüße\nASCII\nLinux ä\nDOS ä"},
  };
  for (const CharsetViewKind& kind : {kQtKind, kSessionKind}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(kind.name) + " " + CharsetName(k.charset));
      test::ScopedTempDir dir;
      test::WriteBytes("SESSION3.SAV", k.file);
      auto state = std::make_unique<ProgramState>();
      ScriptedPrompts prompts;
      auto view = kind.make();
      view->SetTextLimit(state->channels[3].TextLimit);
      state->channels[3].TextCtl = view.get();
      state->channels[3].StationCharset = k.charset;
      ASSERT_EQ(RestoreBuffer(*state, prompts, 3), 1);
      EXPECT_EQ(kind.shown(*view), k.shown);
      std::string bytes = k.file;
      std::erase(bytes, '\r');
      EXPECT_EQ(view->Text(), bytes);
      EXPECT_EQ(view->Length(), static_cast<int>(bytes.size()));
      EXPECT_EQ(view->InsertionPoint(), 0);
      ASSERT_EQ(SaveBuffer(*state, prompts, 3), 1);
      EXPECT_EQ(test::ReadBytes("SESSION3.SAV"), k.file);
      EXPECT_TRUE(prompts.shown.empty());
    }
  }
}

// The submenu of the session window's popup: five choices, the channel's checked.
TEST(CharsetMenu, TheZeichensatzSubmenuChoosesAndChecks) {
  test::EnsureApp();
  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  test::FakeWindows windows;
  for (int w = 0; w < kWindows; ++w) windows.exists[w] = true;
  test::ScriptedChannelDialogs dialogs;
  DefaultFetchTaps taps(state);
  ChannelContext context{state, tones, prompts, &windows, dialogs, taps};
  ChannelWindow w(state, 1);
  w.Attach(&context);
  w.show();
  state.channels[1].StationCharset = Charset::Latin1;
  QMenu* menu = w.OpenPopupMenu();
  for (int id = cmd::kCharsetAuto; id <= cmd::kCharsetUtf8; ++id) {
    ASSERT_NE(w.PopupAction(id), nullptr) << id;
    EXPECT_TRUE(w.PopupAction(id)->isCheckable());
    EXPECT_EQ(w.PopupAction(id)->isChecked(), id == cmd::kCharsetLatin1) << id;
  }
  menu->close();
  w.PopupAction(cmd::kCharsetUtf8)->trigger();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return state.channels[1].StationCharset == Charset::Utf8; }, 2000));
  w.OpenPopupMenu();
  EXPECT_TRUE(w.PopupAction(cmd::kCharsetUtf8)->isChecked());
  EXPECT_FALSE(w.PopupAction(cmd::kCharsetLatin1)->isChecked());
  w.PopupMenu()->close();
}

}  // namespace
}  // namespace qvrx
