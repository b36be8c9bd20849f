/*
 * Builds the dialogs one at a time, shows each without running it modally and compares its width
 * with what its caption needs. A table of named factories feeds one shared check, and the fixture
 * holds the state, settings and prompts that the dialogs are built on. The font dialog is opened
 * by a call that takes over control, so it is measured from a callback registered beforehand. A
 * last test sets the title only after the dialog is on screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/FileDialogs.h"
#include "control/ui/ArrangeDialog.h"
#include "control/ui/AsciiSendDialogs.h"
#include "control/ui/ExitDialog.h"
#include "control/ui/HelpDialog.h"
#include "control/ui/PollTimingDialog.h"
#include "control/ui/ProductInfoDialog.h"
#include "control/ui/ProgramStatusDialog.h"
#include "core/ProgramState.h"
#include "core/TextView.h"
#include "core/ui/Fonts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "files/ui/CallsignListDialog.h"
#include "files/ui/LogExtractDialog.h"
#include "hostlink/TncInit.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "hostlink/ui/InitDialog.h"
#include "hostlink/ui/PortDialog.h"
#include "session/ui/AnswerDialog.h"
#include "session/ui/BellDialog.h"
#include "session/ui/CaptureSettingsDialog.h"
#include "session/ui/ChannelInfoDialog.h"
#include "session/ui/InfoDialog.h"
#include "session/ui/InputDialogs.h"
#include "session/ui/QrvMonitorDialog.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Every dialog of the program, shown: its frame must be at least as wide as its title needs in
// a title bar, or the window manager cuts the caption.
class DialogTitleTest : public ::testing::Test {
 protected:
  void SetUp() override { state.TncSynced = true; }

  // The checks are expectations and not assertions, so one narrow dialog does not keep the rest of
  // the table from being measured; the name tells which entry failed.
  void ExpectWholeTitle(QDialog& dialog, const std::string& name) {
    dialog.show();
    // Showing only queues part of the layout and resize work; the width is read after those events
    // have run.
    QApplication::processEvents();
    const QString title = dialog.windowTitle();
    // Without this check a dialog lacking a title could pass the width comparison with nothing to
    // measure. It matters for the entries built with an empty title, such as "info", "file name"
    // and "callsign search".
    EXPECT_FALSE(title.isEmpty()) << name;
    EXPECT_GE(dialog.width(), TitleBarWidth(title, TitleFont(&dialog)))
        << name << ": \"" << title.toStdString() << "\" in a dialog " << dialog.width()
        << " px wide";
    dialog.hide();
  }

  // Members are constructed in declaration order, and Qt needs its application object before the
  // first QWidget, so this stays ahead of owner.
  QApplication* app = test::EnsureApp();
  test::ScopedTempDir dir;
  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  // It is built from state, tones and prompts and must stay declared after them. The clock returns
  // a fixed moment, which keeps the time of the run out of the test.
  TncInit init{state, tones, prompts, [] { return LocalDateTime{2004, 3, 5, 9, 7, 3}; }};
  QWidget owner;
};

TEST_F(DialogTitleTest, EveryDialogShowsItsWholeTitle) {
  // Each entry holds a factory instead of a finished dialog, so construction waits until the loop
  // reaches it and sees the state as it is at that moment.
  struct Case {
    std::string name;
    std::function<std::unique_ptr<QDialog>()> make;
  };
  const std::vector<Case> cases = {
      {"exit", [] { return std::make_unique<ExitDialog>(true); }},
      {"exit wait", [this] { return std::make_unique<ExitWaitDialog>(state); }},
      {"init",
       [this] {
         // The flag is set before construction, and both init entries set it themselves, so
         // neither depends on the order of the table. After "resync" it stays true for the entries
         // that follow.
         state.ResyncOnly = false;
         return std::make_unique<InitDialog>(state, init, &owner);
       }},
      {"resync",
       [this] {
         state.ResyncOnly = true;
         return std::make_unique<InitDialog>(state, init, &owner);
       }},
      {"port", [this] { return std::make_unique<PortDialog>(state.settings); }},
      {"info passive",
       [] {
         return std::make_unique<InfoDialog>("Passiver Verbindungsaufbau",
                                             "(1) CONNECTED to DL4DDD", "", 0);
       }},
      {"info", [] { return std::make_unique<InfoDialog>("", "x", "", 0); }},
      {"answer",
       [this] { return std::make_unique<AnswerDialog>(state.AnswerText, state.settings); }},
      {"bells", [this] { return std::make_unique<BellDialog>(state, tones, 1); }},
      {"channel info", [this] { return std::make_unique<ChannelInfoDialog>(state, 1); }},
      {"capture",
       [this] { return std::make_unique<CaptureSettingsDialog>(state.settings, prompts); }},
      {"qrv monitor", [this] { return std::make_unique<QrvMonitorDialog>(state.settings); }},
      {"input settings", [this] { return std::make_unique<InputSettingsDialog>(state.settings); }},
      {"arrange", [] { return std::make_unique<ArrangeDialog>("QVRX.INI"); }},
      {"ascii send",
       [this] { return std::make_unique<AsciiSendDialog>(state, prompts, 3, nullptr); }},
      {"ascii parameters", [this] { return std::make_unique<AsciiParameterDialog>(state, 3); }},
      {"host-mode help", [this] { return std::make_unique<HelpDialog>(state.settings, prompts); }},
      {"poll timing", [this] { return std::make_unique<PollTimingDialog>(state.settings); }},
      {"product info", [] { return std::make_unique<ProductInfoDialog>(); }},
      {"program status", [this] { return std::make_unique<ProgramStatusDialog>(state, nullptr); }},
      {"callsign list", [this] { return std::make_unique<CallsignListDialog>(prompts); }},
      {"log extract", [this] { return std::make_unique<LogExtractDialog>(state, prompts); }},
      {"file exists", [] { return std::make_unique<FileExistsDialog>("QVRX.LOG"); }},
      {"file name", [] { return std::make_unique<FileNameDialog>("", "x.txt", true, 0); }},
      {"block save",
       [] { return std::make_unique<FileNameDialog>("Textblock speichern", "x.txt", false, 0); }},
      {"line input", [] { return std::make_unique<LineInputDialog>("MYCALL eingeben", ""); }},
      {"callsign search", [] { return std::make_unique<LineInputDialog>("", ""); }},
  };
  for (const Case& c : cases) {
    // The dialog is destroyed at the end of its pass, before the next factory runs, so two dialogs
    // of the table never exist together.
    std::unique_ptr<QDialog> dialog = c.make();
    ExpectWholeTitle(*dialog, c.name);
  }
}

TEST_F(DialogTitleTest, FontDialogShowsItsWholeTitle) {
  const std::unique_ptr<QtTextView> view = QtTextView::Create();
  bool seen = false;
  // This has to be registered before ChooseFont(), which does not return until its dialog is
  // closed; the callback measures the dialog and then rejects it.
  test::WhenModal([&](QWidget* w) {
    seen = true;
    EXPECT_GE(w->width(), TitleBarWidth(w->windowTitle(), TitleFont(w)));
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  std::int32_t pointSize = 0;
  ChooseFont(*view, &owner, Qt::black, Qt::white, pointSize);
  // The width check sits in the callback, so without this line the test would pass even if no
  // dialog had appeared.
  EXPECT_TRUE(seen);
}

// A title given after construction (the QRV monitor's, the init dialog's owner's) is covered
// too.
TEST_F(DialogTitleTest, ALaterTitleWidensTheDialog) {
  QDialog d;
  auto* layout = new QVBoxLayout(&d);
  // The content is a single letter, so it cannot supply the width that the long title needs later.
  layout->addWidget(new QLabel(QStringLiteral("x"), &d));
  KeepTitleVisible(&d);
  d.show();
  QApplication::processEvents();
  d.setWindowTitle(QStringLiteral("Ein recht langer Titel, der nach dem Öffnen kommt"));
  // The title change is followed by another round of events, so that a resize it triggers is done
  // before the width is read.
  QApplication::processEvents();
  EXPECT_GE(d.width(), TitleBarWidth(d.windowTitle(), TitleFont(&d)));
}

}  // namespace
}  // namespace qvrx
