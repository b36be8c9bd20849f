// The send dialog 576 and the parameter dialog 601 of the ASCII file send on the offscreen
// platform: what they show, what each way out stores, and the progress refresh.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "control/AsciiSend.h"
#include "control/SettingsDefaults.h"
#include "control/ui/AsciiSendDialogs.h"
#include "core/ProgramState.h"
#include "core/ui/QtTextView.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

std::string Lines(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += "Zeile " + std::to_string(i) + " \x84\r\n";
  return out;
}

// Supplies a program state whose channel 3 has an ASCII rate of 42. The rate is set after
// SetDefaults so that the defaults cannot replace it, and it differs from the 7 and 9 typed in
// later, which shows whether a dialog stored its value.
class AsciiSendDialogsTest : public ::testing::Test {
 protected:
  AsciiSendDialogsTest() {
    test::EnsureApp();
    SetDefaults(state.settings, 1024, 768);
    state.settings.Channel[3].AsciiRate = 42;
  }
  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
};

TEST_F(AsciiSendDialogsTest, SendDialogShowsTheFileItsSizeAndAPreviewCutAtAHundredLines) {
  test::WriteBytes("BAKE.TXT", Lines(120));
  state.channels[3].SendName = "BAKE.TXT";
  AsciiSendDialog d(state, prompts, 3, nullptr);
  // The size counts raw bytes, so both CR and LF are included, although the dialog labels the
  // number "Zeichen".
  const auto size = static_cast<std::int32_t>(Lines(120).size());
  EXPECT_EQ(d.windowTitle(), "Asciifile versenden an Kanal 3");
  // Building the dialog is enough to fill SendSize; nothing has been run or pressed yet.
  EXPECT_EQ(state.channels[3].SendSize, size);
  EXPECT_EQ(d.FileText()->text(), QString("BAKE.TXT (%1 Zeichen)").arg(size));
  EXPECT_EQ(FindControl<QLabel>(&d, kIdFileText), d.FileText());
  EXPECT_EQ(d.RateSpin()->minimum(), 0);
  EXPECT_EQ(d.RateSpin()->maximum(), 255);
  EXPECT_EQ(d.RateSpin()->value(), 42);
  const QStringList lines = d.Preview()->toPlainText().split('\n');
  // A hundred file lines and the note make 101 entries. The note sits at index 100 and has no line
  // break after it, which would add another entry to the split.
  ASSERT_EQ(lines.size(), 101);
  EXPECT_EQ(lines[0], QString::fromUtf8("Zeile 1 ä"));
  EXPECT_EQ(lines[99], QString::fromUtf8("Zeile 100 ä"));
  EXPECT_EQ(lines[100], kPreviewCutNote);
  EXPECT_TRUE(d.Preview()->isReadOnly());
  EXPECT_EQ(d.Preview()->textCursor().position(), 0);
  EXPECT_EQ(d.Preview()->font().family(), FontFromAttrs(state.settings.EditorFont).family());
}

// The preview shows the editor's text in the font it has now, which a "~Textfont" may have
// changed since the settings were read.
TEST_F(AsciiSendDialogsTest, ThePreviewTakesTheEditorsCurrentFont) {
  test::WriteBytes("K.TXT", "kurz\n");
  state.channels[3].SendName = "K.TXT";
  std::unique_ptr<QtTextView> editor = QtTextView::Create();
  FontAttrs changed = state.settings.EditorFont;
  changed.lMaxBaselineExt = 27;
  changed.fsSelection |= 0x0020;  // bold
  editor->SetFont(changed);
  // Guards the comparison below: if both attribute sets gave the same font, a preview using the
  // settings' font would pass too.
  ASSERT_NE(FontFromAttrs(changed), FontFromAttrs(state.settings.EditorFont));
  AsciiSendDialog d(state, prompts, 3, editor.get());
  EXPECT_EQ(d.Preview()->font(), editor->Edit()->font());
  EXPECT_TRUE(d.Preview()->font().bold());
}

TEST_F(AsciiSendDialogsTest, SendDialogWithExactlyAHundredLinesHasNoCutNote) {
  test::WriteBytes("H.TXT", Lines(100));
  state.channels[3].SendName = "H.TXT";
  AsciiSendDialog d(state, prompts, 3, nullptr);
  EXPECT_FALSE(d.Preview()->toPlainText().contains("Abgeschnitten"));
  EXPECT_EQ(d.Preview()->toPlainText().count('\n'), 100);
}

// No file of this name is written here, and the dialog still has to be built, with a size of 0.
TEST_F(AsciiSendDialogsTest, SendDialogOnAFileThatCannotBeOpenedLeavesThePreviewEmpty) {
  state.channels[3].SendName = "WEG.TXT";
  AsciiSendDialog d(state, prompts, 3, nullptr);
  EXPECT_TRUE(d.Preview()->toPlainText().isEmpty());
  EXPECT_EQ(state.channels[3].SendSize, 0);
}

TEST_F(AsciiSendDialogsTest, SendDialogWaysOut) {
  test::WriteBytes("K.TXT", "kurz\n");
  state.channels[3].SendName = "K.TXT";
  // One way of leaving the dialog: the action to perform, the expected dialog result and the rate
  // the settings must hold afterwards. The name only labels a failure.
  struct Case {
    const char* name;
    std::function<void(AsciiSendDialog&)> act;
    int result;
    int storedRate;
  };
  const std::vector<Case> cases = {
      {"Versenden stores the rate", [](AsciiSendDialog& d) { d.SendButton()->click(); }, 1, 7},
      {"Abbruch keeps it", [](AsciiSendDialog& d) { d.CancelButton()->click(); }, 0, 42},
      {"Escape keeps it", [](AsciiSendDialog& d) { test::SendKey(&d, Qt::Key_Escape); }, 0, 42},
      {"Enter sends", [](AsciiSendDialog& d) { test::SendKey(d.RateSpin(), Qt::Key_Return); }, 1,
       7},
  };
  for (const auto& c : cases) {
    // The cases share one state. Without this reset the 7 stored by the first case would still be
    // there for "Abbruch keeps it", which expects 42.
    state.settings.Channel[3].AsciiRate = 42;
    AsciiSendDialog d(state, prompts, 3, nullptr);
    // Changed before the dialog runs, so the cancelling cases prove that an edit in the spin box
    // does not reach the settings by itself.
    d.RateSpin()->setValue(7);
    EXPECT_EQ(test::ExecWith(d, [&] { c.act(d); }), c.result) << c.name;
    EXPECT_EQ(state.settings.Channel[3].AsciiRate, c.storedRate) << c.name;
  }
}

TEST_F(AsciiSendDialogsTest, ParameterDialogShowsTheProgressAndRefreshesIt) {
  // A reference into the state the dialog is given, so later changes to c are what the dialog has
  // to pick up.
  ChannelState& c = state.channels[3];
  c.SendActive = true;
  c.SendName = "LANG.TXT";
  c.SendSize = 30300;
  c.SentBytes = 202;
  AsciiParameterDialog d(state, 3);
  EXPECT_EQ(d.windowTitle(), "Parameter für ASCII-Versand ändern");
  EXPECT_EQ(d.FileText()->text(), "LANG.TXT");
  EXPECT_EQ(d.SentText()->text(), "202 von 30300");
  EXPECT_EQ(FindControl<QLabel>(&d, kIdSentText), d.SentText());
  EXPECT_EQ(d.RateSpin()->value(), 42);
  EXPECT_EQ(d.RateSpin()->maximum(), 255);
  // The default button is what Return presses, so here Enter cancels, whereas it sends in the send
  // dialog.
  EXPECT_TRUE(d.CancelButton()->isDefault());
  EXPECT_TRUE(d.Refreshing());
  c.SentBytes = 606;
  // Nothing tells the dialog about the new count. qWaitFor keeps the event loop running until the
  // text has changed, for at most 5000 ms, and so lets the dialog's own refresh do it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return d.SentText()->text() == "606 von 30300"; }, 5000));
}

TEST_F(AsciiSendDialogsTest, ParameterDialogWaysOut) {
  ChannelState& c = state.channels[3];
  c.SendActive = true;
  c.SendName = "LANG.TXT";
  // Storing the rate and aborting the send both close with 1, so the result cannot tell them
  // apart. The stored rate and the abort flag do: 9 and 0 for "Eingabe", 42 and 1 for "Versand
  // abbrechen".
  struct Case {
    const char* name;
    std::function<void(AsciiParameterDialog&)> act;
    int result;
    int storedRate;
    int abort;
  };
  const std::vector<Case> cases = {
      {"Eingabe stores the rate", [](auto& d) { d.EnterButton()->click(); }, 1, 9, 0},
      {"Versand abbrechen aborts", [](auto& d) { d.AbortSendButton()->click(); }, 1, 42, 1},
      {"Abbruch changes nothing", [](auto& d) { d.CancelButton()->click(); }, 0, 42, 0},
      {"Enter is Abbruch", [](auto& d) { test::SendKey(d.RateSpin(), Qt::Key_Return); }, 0, 42, 0},
      {"Escape changes nothing", [](auto& d) { test::SendKey(&d, Qt::Key_Escape); }, 0, 42, 0},
  };
  for (const auto& k : cases) {
    state.settings.Channel[3].AsciiRate = 42;
    // Cleared for each case, since the aborting one leaves the flag set and "Abbruch changes
    // nothing" comes right after it.
    c.SendAbort = false;
    AsciiParameterDialog d(state, 3);
    d.RateSpin()->setValue(9);
    EXPECT_EQ(test::ExecWith(d, [&] { k.act(d); }), k.result) << k.name;
    EXPECT_EQ(state.settings.Channel[3].AsciiRate, k.storedRate) << k.name;
    EXPECT_EQ(c.SendAbort, k.abort) << k.name;
    // The refresh has to end with the dialog, whichever way it was closed.
    EXPECT_FALSE(d.Refreshing()) << k.name;
  }
}

}  // namespace
}  // namespace qvrx
