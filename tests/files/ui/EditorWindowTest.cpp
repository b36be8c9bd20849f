// The editor window on the offscreen platform: its menus and their states, the popup's default
// item, the accelerators, the title refresh after typing and saving, and a send of the typed
// text through EDTX<n>.$$$.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/SettingsStore.h"
#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/ui/Fonts.h"
#include "files/ui/EditorWindow.h"
#include "support/FakeWindows.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

constexpr int kDeadlineMs = 5000;

// Binary mode keeps CR LF as it stands in the file. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EditorWindowTest : public ::testing::Test {
 protected:
  EditorWindowTest() {
    windows.exists.fill(true);
    // Attached before the window is shown, so that the first events already find the prompts,
    // windows and dialogs.
    w.Attach(prompts, &windows, dialogs);
    dialogs.postToControl = [this](int c) { posted.push_back(c); };
    dialogs.sendAsciiFile = [this](int ch, const std::string& path) {
      sent.push_back(std::to_string(ch) + " " + path);
    };
    w.resize(700, 400);
    w.show();
    w.activateWindow();
    w.Edit()->setFocus();
    // Lets the show, activation and focus events run before the test body sends its first key.
    QApplication::processEvents();
  }
  ~EditorWindowTest() override {
    // A failed ASSERT leaves a test early, before its own hide(), so a popup still open is closed
    // here.
    if (QMenu* m = w.PopupMenu()) m->hide();
  }

  QString Title() const { return w.windowTitle(); }
  QMenu* TopMenu(const QString& title) {
    for (QAction* a : w.menuBar()->actions())
      if (a->menu() && a->menu()->title().remove('&') == title) return a->menu();
    return nullptr;
  }

  // The application first: the window is a member.
  QApplication* app = test::EnsureApp();
  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
  test::FakeWindows windows;
  test::ScriptedChannelDialogs dialogs;
  // Declared after the state, prompts, windows and dialogs it is given: members are destroyed in
  // reverse order, so these outlive the window.
  EditorWindow w{state};
  std::vector<int> posted;
  std::vector<std::string> sent;
};

TEST_F(EditorWindowTest, MenuBarHoldsItsItemsAndTheirStatesFollowTheText) {
  std::vector<QString> titles;
  for (QAction* a : w.menuBar()->actions()) titles.push_back(a->text());
  EXPECT_EQ(titles, (std::vector<QString>{"&Datei", "&Edit", "&Einstellungen"}));
  struct Item {
    int id;
    const char* text;
  };
  for (const Item& i :
       {Item{cmd::kEditorNew, "&Neu"}, Item{cmd::kLoadEditorFile, "&Laden"},
        Item{cmd::kEditorSave, "&Speichern"}, Item{cmd::kEditorSaveAs, "S&peichern als"},
        Item{cmd::kEditorInfo, "&Info"}, Item{cmd::kEditorSendBuffer, "Buffer versenden"},
        Item{cmd::kEditorSendBlock, "&Block versenden"},
        Item{cmd::kEditorBlockToClipboard, "Block \u25BA &Clipboard"},
        Item{cmd::kEditorPaste, "Block &einfügen"}, Item{cmd::kEditorSaveBlock, "Block &speichern"},
        Item{cmd::kEditorPrintBlock, "Block &drucken"}, Item{cmd::kEditorWordWrap, "&Wordwrap"},
        Item{cmd::kEditorStatusLine, "&Statuszeile"}, Item{cmd::kTextFont, "&Textfont"}}) {
    SCOPED_TRACE(i.id);
    QAction* a = w.MenuBarAction(i.id);
    // ASSERT rather than EXPECT, because the next line dereferences the action.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromUtf8(i.text));
  }
  EXPECT_FALSE(w.MenuBarAction(cmd::kEditorStatusLine)->isEnabled());

  // An empty editor: nothing to save, send or print; with text and the TNC up on session 2 the
  // buffer can be sent, and a selection enables the block items.
  w.RefreshMenuStates();
  for (int id :
       {cmd::kEditorSave, cmd::kEditorSaveAs, cmd::kEditorSendBuffer, cmd::kEditorSendBlock,
        cmd::kEditorPrintBlock, cmd::kEditorSaveBlock, cmd::kEditorBlockToClipboard})
    EXPECT_FALSE(w.MenuBarAction(id)->isEnabled());
  state.TncSynced = true;
  state.CurrentChannel = 2;
  // Typing leaves a caret without a selection, so the save and send-buffer items turn on while the
  // four block items must stay off.
  QTest::keyClicks(w.Edit(), "Hallo");
  w.RefreshMenuStates();
  for (int id : {cmd::kEditorSave, cmd::kEditorSaveAs, cmd::kEditorSendBuffer})
    EXPECT_TRUE(w.MenuBarAction(id)->isEnabled()) << id;
  for (int id : {cmd::kEditorSendBlock, cmd::kEditorPrintBlock, cmd::kEditorSaveBlock,
                 cmd::kEditorBlockToClipboard})
    EXPECT_FALSE(w.MenuBarAction(id)->isEnabled()) << id;
  // Selects "Hal" of "Hallo"; the state, channel and text are unchanged, so the selection alone
  // accounts for the block items turning on.
  w.View().SetSelection(0, 3);
  w.RefreshMenuStates();
  for (int id : {cmd::kEditorSendBlock, cmd::kEditorPrintBlock, cmd::kEditorSaveBlock,
                 cmd::kEditorBlockToClipboard})
    EXPECT_TRUE(w.MenuBarAction(id)->isEnabled()) << id;

  // Word wrap: the check mark and the text follow the command.
  QAction* wrap = w.MenuBarAction(cmd::kEditorWordWrap);
  EXPECT_FALSE(wrap->isChecked());
  // Triggered twice to cover both directions. The check mark and the wrap mode of the edit field
  // are compared separately, since one could change without the other.
  wrap->trigger();
  EXPECT_TRUE(wrap->isChecked());
  EXPECT_EQ(w.Edit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  wrap->trigger();
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_EQ(w.Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(EditorWindowTest, ThePopupOpensOnLoadSendBufferOrSendBlock) {
  // The expected default item for a text and a selection. Equal ends mean a bare caret: 2, 2 in
  // "Text" selects nothing and expects the buffer item, while 1, 3 selects "ex" and expects the
  // block item.
  struct Case {
    const char* text;
    int selectFrom, selectTo;
    int initial;
  };
  for (const Case& c :
       {Case{"", 0, 0, cmd::kLoadEditorFile}, Case{"Text", 2, 2, cmd::kEditorSendBuffer},
        Case{"Text", 1, 3, cmd::kEditorSendBlock}}) {
    SCOPED_TRACE(c.initial);
    w.View().SetText(c.text);
    w.View().SetSelection(c.selectFrom, c.selectTo);
    QMenu* menu = w.OpenPopupMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kDeadlineMs));
    EXPECT_EQ(menu->defaultAction(), w.PopupAction(c.initial));
    // Without this the next round would find the menu still visible and its wait would end at
    // once.
    menu->hide();
  }
  // Compares the order as well as the contents of the popup; separators carry no command and are
  // left out.
  std::vector<int> ids;
  for (QAction* a : w.PopupMenu()->actions())
    if (!a->isSeparator()) ids.push_back(a->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{cmd::kLoadEditorFile, cmd::kEditorSave, cmd::kEditorInfo,
                                   cmd::kEditorSendBuffer, cmd::kEditorSendBlock,
                                   cmd::kEditorBlockToClipboard, cmd::kEditorPaste}));
}

TEST_F(EditorWindowTest, AltKeysReachTheControlWindowAndAltCDoesNothing) {
  for (Qt::Key key :
       {Qt::Key_X, Qt::Key_R, Qt::Key_Q, Qt::Key_G, Qt::Key_P, Qt::Key_H, Qt::Key_O, Qt::Key_C})
    test::SendKey(w.Edit(), key, QString(QChar(key).toLower()), Qt::AltModifier);
  // Eight keys were sent but seven commands are expected, in the order of the keys, as Alt+C has
  // none. The extra processEvents afterwards gives a late eighth command the chance to arrive and
  // fail the comparison.
  ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 7; }, kDeadlineMs));
  QApplication::processEvents();
  EXPECT_EQ(posted,
            (std::vector<int>{cmd::kExit, cmd::kCallsignList, cmd::kQrvMonitor, cmd::kSessionTiming,
                              cmd::kProgramStatus, cmd::kHostModeHelp, cmd::kConnectText}));
  EXPECT_FALSE(w.PopupMenu()->isVisible());
  EXPECT_EQ(w.View().Text(), "");  // no key reached the text

  // F3 goes to the windows interface instead of the posted commands: the log must hold exactly one
  // entry, the activation of window 3.
  test::SendKey(w.Edit(), Qt::Key_F3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !windows.log.empty(); }, kDeadlineMs));
  EXPECT_EQ(windows.log, std::vector<std::string>{"Activate 3"});
}

TEST_F(EditorWindowTest, TheTitleShowsATypedChangeUntilTheTextIsSaved) {
  w.TitleRefresh();
  EXPECT_EQ(Title(), "NONAME.TXT");
  QTest::keyClicks(w.Edit(), "Brief");
  w.TitleRefresh();
  EXPECT_EQ(Title(), QString::fromUtf8("NONAME.TXT (geändert)"));
  // Saving writes the file at once but leaves the title alone, so the change mark is still
  // expected right after it and goes with the following TitleRefresh.
  w.MenuBarAction(cmd::kEditorSave)->trigger();
  EXPECT_EQ(ReadFile("NONAME.TXT"), "Brief");
  EXPECT_EQ(Title(), QString::fromUtf8("NONAME.TXT (geändert)"));  // until the next refresh
  w.TitleRefresh();
  EXPECT_EQ(Title(), "NONAME.TXT");
}

TEST_F(EditorWindowTest, SendBufferWritesTheTypedTextForTheCurrentSession) {
  state.TncSynced = true;
  state.CurrentChannel = 2;
  QTest::keyClicks(w.Edit(), "Zeile 1");
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  test::TypeText(w.Edit(), QString::fromUtf8("Grüße"));
  w.MenuBarAction(cmd::kEditorSendBuffer)->trigger();
  // The fixture's callback joins channel and path with a space: channel 2 gives "2 EDTX2.$$$", the
  // channel number also being part of the file name.
  EXPECT_EQ(sent, std::vector<std::string>{"2 EDTX2.$$$"});
  // Return becomes CR LF and no line end is added after the last line. In code page 850 "ü" is
  // 0x81 and "ß" is 0xE1. The literal is split before the final "e" because a hex escape takes in
  // every hex digit that follows, so it would be read as \xe1e.
  EXPECT_EQ(ReadFile("EDTX2.$$$"),
            "Zeile 1\r\nGr\x81\xe1"
            "e");  // code page 850
  EXPECT_EQ(state.session.Dialogs.AsciiDlgChannel, 0);
}

TEST_F(EditorWindowTest, BlockToClipboardAndPasteGoThroughTheClipboard) {
  w.View().SetText("eins zwei");
  // Positions 5 to 9 cover "zwei", which is where the 4 bytes in the expected box come from.
  w.View().SetSelection(5, 9);
  w.MenuBarAction(cmd::kEditorBlockToClipboard)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "zwei");
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_NE(prompts.shown.back().text.find("Blockgröße: 4 Bytes"), std::string::npos);
  // Moves the caret to the front and drops the selection, so that the paste inserts before "eins"
  // instead of replacing the selected "zwei".
  w.View().SetInsertionPoint(0);
  w.MenuBarAction(cmd::kEditorPaste)->trigger();
  EXPECT_EQ(w.View().Text(), "zweieins zwei");
}

// The editor's windows as the settings see them: its text is the editor window's own.
class EditorOnlyWindows : public test::FakeWindows {
 public:
  // Keeps a reference, so the view must outlive this object.
  explicit EditorOnlyWindows(TextView& editor) : editor_(editor) { exists.fill(true); }
  TextView* Text(int win) override { return win == kWinEditor ? &editor_ : FakeWindows::Text(win); }

 private:
  TextView& editor_;
};

// "~Textfont" from the editor's menu bar: the font dialog opens over the editor text, marked
// open meanwhile; the chosen font is the editor's and reaches QVRX.INI, so that the next start
// shows it.
TEST_F(EditorWindowTest, TextFontOpensTheFontDialogAndTheChosenFontIsKept) {
  EditorOnlyWindows settingsWindows(w.View());
  // The result 0 stands for a start without a settings file; the load after SaveSettings below
  // must give 1.
  ASSERT_EQ(LoadSettings(state, prompts, settingsWindows), 0);  // first run: the defaults
  const FontAttrs before = w.View().Font();
  // The resolved family name of the system's fixed font, so the pick exists on this machine and
  // its name can be compared exactly later.
  const QString family = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  bool opened = false, markedOpen = false;
  test::WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFontDialog*>(modal);
    // Inside the lambda this returns from the lambda alone. The flag "opened" then stays false and
    // the wait for it below fails the test.
    ASSERT_NE(dialog, nullptr);
    opened = true;
    // Read while the dialog is up, because the flag is cleared again once it has closed.
    markedOpen = state.session.Dialogs.FontDlgOpen;
    QFont pick(family, 14);
    pick.setBold(true);
    dialog->setCurrentFont(pick);
    dialog->accept();
  });
  w.RefreshMenuStates();
  ASSERT_TRUE(w.MenuBarAction(cmd::kTextFont)->isEnabled());
  w.MenuBarAction(cmd::kTextFont)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, kDeadlineMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.session.Dialogs.FontDlgOpen; }, kDeadlineMs));
  EXPECT_TRUE(markedOpen);
  const FontAttrs chosen = w.View().Font();
  EXPECT_NE(chosen, before);
  EXPECT_EQ(QString::fromUtf8(chosen.szFacename), family);
  EXPECT_EQ(w.Edit()->font().family(), QFontInfo(w.Edit()->font()).family());
  EXPECT_TRUE(w.Edit()->font().bold());

  ASSERT_TRUE(SaveSettings(state, prompts, settingsWindows));
  // A fresh state and fresh windows, so the chosen font can reach them only through the saved
  // file.
  ProgramState next;
  test::FakeWindows nextWindows;
  nextWindows.exists.fill(true);
  ASSERT_EQ(LoadSettings(next, prompts, nextWindows), 1);
  EXPECT_EQ(next.settings.EditorFont, chosen);
  EXPECT_EQ(nextWindows.text[kWinEditor].Font(), chosen);
}

}  // namespace
}  // namespace qvrx
