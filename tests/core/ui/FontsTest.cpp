// The font dialog "Textfont wählen" on a text control, the dialog font, and a chosen font
// through QVRX.INI into the next run.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "control/SettingsStore.h"
#include "control/ui/HelpDialog.h"
#include "core/Fonts.h"
#include "core/ProgramState.h"
#include "core/ui/Fonts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/UiText.h"
#include "support/FakeWindows.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// A scalable fixed-pitch family this system has.
QString MonoFamily() {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return QFontInfo(fixed).family();
}

// Confirms the next font dialog with `font`; `seen` gets the font it opened with and its title.
void PickFont(const QFont& font, QFont* opened = nullptr, QString* title = nullptr) {
  test::WhenModal([=](QWidget* w) {
    auto* dialog = qobject_cast<QFontDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    if (opened) *opened = dialog->currentFont();
    if (title) *title = dialog->windowTitle();
    dialog->setCurrentFont(font);
    dialog->accept();
  });
}

class FontsTest : public ::testing::Test {
 protected:
  FontsTest() { test::EnsureApp(); }
};

TEST_F(FontsTest, TheScreenCellOfAnOutlineFontFollowsItsResolution) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  FontAttrs f;
  PointSizeToCell(10 << 16, f);
  FontAttrs expected;
  CellFromPointSize(10 << 16, qRound(screen->logicalDotsPerInchX()),
                    qRound(screen->logicalDotsPerInchY()), expected);
  EXPECT_EQ(f, expected);
  if (qRound(screen->logicalDotsPerInchY()) == 96) {  // the offscreen screen
    EXPECT_EQ(f.lMaxBaselineExt, 13);
  }
}

TEST_F(FontsTest, AConfirmedFontBecomesTheControlsRecordWithTheCellOfItsPointSize) {
  std::unique_ptr<QtTextView> view = QtTextView::Create();
  FontAttrs start;
  start.lMatch = 12;
  start.idRegistry = 1;
  view->SetFont(start);

  QFont pick(MonoFamily());
  pick.setPointSize(12);
  pick.setBold(true);
  QString title;
  PickFont(pick, nullptr, &title);
  std::int32_t pointSize = 0;
  EXPECT_TRUE(ChooseFont(*view, nullptr, Qt::black, Qt::white, pointSize));
  EXPECT_EQ(title, "Textfont wählen");

  const FontAttrs f = view->Font();
  EXPECT_EQ(QString::fromUtf8(f.szFacename), MonoFamily());
  EXPECT_EQ(f.fsSelection, 0x0020);
  EXPECT_TRUE(IsOutlineFont(f));
  FontAttrs cell;
  PointSizeToCell(12 << 16, cell);  // 15 by 15 at 96 dpi
  EXPECT_EQ(f.lMaxBaselineExt, cell.lMaxBaselineExt);
  EXPECT_EQ(f.lAveCharWidth, cell.lAveCharWidth);
  EXPECT_EQ(f.lMatch, 12);  // a field not used to choose the font stays as it was
  EXPECT_EQ(f.idRegistry, 1);
  EXPECT_EQ(pointSize, 12 << 16);
  EXPECT_EQ(view->Edit()->font(), FontFromAttrs(f));

  // The next dialog starts at the point size confirmed last; cancelling changes nothing.
  QFont opened;
  test::WhenModal([&](QWidget* w) {
    opened = static_cast<QFontDialog*>(w)->currentFont();
    static_cast<QFontDialog*>(w)->setCurrentFont(QFont(MonoFamily(), 20));
    static_cast<QFontDialog*>(w)->reject();
  });
  EXPECT_FALSE(ChooseFont(*view, nullptr, Qt::black, Qt::white, pointSize));
  EXPECT_EQ(opened.pointSize(), 12);
  EXPECT_EQ(view->Font(), f);
  EXPECT_EQ(pointSize, 12 << 16);
}

TEST_F(FontsTest, TheTextFontCommandMarksTheFontDialogOpenMeanwhile) {
  SessionState session;
  const DialogFlags& dialogs = session.Dialogs;
  std::unique_ptr<QtTextView> view = QtTextView::Create();
  view->SetColors(2, 15);  // red on pale grey
  bool openMeanwhile = false;
  QColor sampleBack;
  test::WhenModal([&](QWidget* w) {
    openMeanwhile = dialogs.FontDlgOpen;
    static_cast<QFontDialog*>(w)->setCurrentFont(QFont(MonoFamily(), 10));
    static_cast<QFontDialog*>(w)->accept();
  });
  TextFontCommand(session, *view, nullptr);
  EXPECT_TRUE(openMeanwhile);
  EXPECT_FALSE(dialogs.FontDlgOpen);
  EXPECT_EQ(session.FontPointSize, 10 << 16);  // where the session's next font dialog starts
  EXPECT_EQ(QString::fromUtf8(view->Font().szFacename), MonoFamily());
  // Copying the font gives another control the same record.
  std::unique_ptr<QtTextView> other = QtTextView::Create();
  CopyFont(*view, *other);
  EXPECT_EQ(other->Font(), view->Font());
  EXPECT_EQ(other->Edit()->font(), view->Edit()->font());
}

TEST_F(FontsTest, TheDialogFontChangesTheNextHelpDialog) {
  test::ScopedTempDir dir;
  test::WriteBytes("HOSTMODE.HLP", "Hilfe\r\n");
  Settings settings;
  std::int32_t pointSize = 0;
  ScriptedPrompts prompts;
  QFont pick(MonoFamily());
  pick.setPointSize(14);
  pick.setBold(true);
  PickFont(pick);
  StandardFontDlg(settings, pointSize, nullptr);
  EXPECT_EQ(QString::fromUtf8(settings.DialogFont.szFacename), MonoFamily());
  EXPECT_EQ(settings.DialogFont.fsSelection, 0x0020);
  HelpDialog help(settings, prompts);
  EXPECT_EQ(help.View().Font(), settings.DialogFont);
  EXPECT_TRUE(help.TextField()->font().bold());

  // Cancelled: the dialog font stays.
  const FontAttrs before = settings.DialogFont;
  test::WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  StandardFontDlg(settings, pointSize, nullptr);
  EXPECT_EQ(settings.DialogFont, before);
}

TEST_F(FontsTest, AFontChosenForSession1ComesBackFromQvrxIniByteForByte) {
  test::ScopedTempDir dir;
  ScriptedPrompts prompts;
  std::string first;
  FontAttrs chosen;
  {
    ProgramState state;
    test::FakeWindows windows;
    windows.exists.fill(true);
    LoadSettings(state, prompts, windows);  // first run: the defaults
    QFont pick(MonoFamily());
    pick.setPointSize(10);
    pick.setBold(true);
    PickFont(pick);
    TextFontCommand(state.session, windows.text[1], nullptr);
    chosen = windows.text[1].Font();
    ASSERT_TRUE(SaveSettings(state, prompts, windows));
    first = test::ReadBytes("QVRX.INI");
  }
  // Session 1's font block: lines 42 to 50 (the control window's 4 lines, the monitor's 23,
  // then session 1's first 14).
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < first.size();) {
    const std::size_t end = first.find("\r\n", at);
    lines.push_back(first.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 50u);
  FontAttrs cell;
  PointSizeToCell(10 << 16, cell);
  const std::vector<std::string> block(lines.begin() + 41, lines.begin() + 50);
  EXPECT_EQ(block, (std::vector<std::string>{"32", "7", MonoFamily().toStdString(), "416", "437",
                                             std::to_string(cell.lMaxBaselineExt),
                                             std::to_string(cell.lAveCharWidth), "0",
                                             std::to_string(chosen.fsFontUse)}));
  EXPECT_TRUE(chosen.fsFontUse & 0x0004);

  // The next start: the session window gets the font from the file, and saving again writes
  // the same file.
  ProgramState state;
  test::FakeWindows windows;
  windows.exists.fill(true);
  ASSERT_EQ(LoadSettings(state, prompts, windows), 1);
  EXPECT_EQ(state.settings.Channel[1].TextFont, chosen);
  for (int ch = 0; ch < 5; ++ch) windows.text[ch].SetFont(state.settings.Channel[ch].TextFont);
  ASSERT_TRUE(SaveSettings(state, prompts, windows));
  EXPECT_EQ(test::ReadBytes("QVRX.INI"), first);
}

}  // namespace
}  // namespace qvrx
