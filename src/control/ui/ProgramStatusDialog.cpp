/*
 * Shows a live picture of the program state in a dialog. The constructor lays out groups of labels
 * and display-only check boxes and gives each value control a numeric id; Refresh finds the
 * controls again by those ids and fills them from ProgramState and the editor callback. A timer
 * repeats Refresh until done stops it. The dialog only reads the state; values the serial worker
 * writes meanwhile are taken through load() or Get().
 */
#include "control/ui/ProgramStatusDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// A null label is skipped, and so is an equal text, so a label is left alone until its value
// changes.
void SetText(QLabel* line, const QString& text) {
  if (line && line->text() != text) line->setText(text);
}

// A group of lines, one per channel, each starting as "-".
template <std::size_t N>
QGroupBox* LineGroup(QWidget* parent, const char* title, const std::array<int, N>& ids,
                     int firstChannel) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  auto* form = new QFormLayout(group);
  // The array position gives the number shown: kLogLines with firstChannel 0 labels id 584 as
  // "0:", kConnectLines with 1 labels id 570 as "1:".
  for (std::size_t i = 0; i < N; ++i) {
    auto* line = new QLabel(QStringLiteral("-"), group);
    SetControlId(line, ids[i]);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString("%1:").arg(firstChannel + static_cast<int>(i)), line);
  }
  return group;
}

QCheckBox* DisplayBox(QWidget* parent, int id, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  SetControlId(box, id);
  // It shows a state; clicking it changes nothing.
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without focus the space key cannot toggle the box either.
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace

const char* PollStateText(PollLevel pollState) {
  const char* word = PollStateWord(pollState);
  return word ? word : "?";
}

// The state is held by reference and must outlive the dialog. An empty `editor` function is
// allowed; Refresh then shows no file and no changes.
ProgramStatusDialog::ProgramStatusDialog(ProgramState& state, std::function<EditorStatus()> editor,
                                         QWidget* parent)
    : QDialog(parent), state_(state), editor_(std::move(editor)) {
  setWindowTitle(QStringLiteral("Quorvex/2 - Programmstatus"));
  KeepTitleVisible(this);

  // This local name hides QObject's connect, which is why the signal connections below are written
  // with QObject:: in front.
  QGroupBox* connect = LineGroup(this, "Connect-Status", kConnectLines, 1);
  QGroupBox* link = LineGroup(this, "Link-Status", kLinkLines, 1);
  SetControlId(link, kLinkGroup);
  QGroupBox* logs = LineGroup(this, "Logfiles", kLogLines, 0);
  QGroupBox* sends = LineGroup(this, "ASCII-Sendfiles", kSendLines, 1);
  QGroupBox* polls = LineGroup(this, "Poll-Status", kPollLines, 0);

  auto* editorGroup = new QGroupBox(QStringLiteral("Editorfile"), this);
  auto* editorLine = new QLabel(QStringLiteral("-"), editorGroup);
  SetControlId(editorLine, kEditorLine);
  auto* editorLayout = new QHBoxLayout(editorGroup);
  editorLayout->addWidget(editorLine, 1);
  editorLayout->addWidget(DisplayBox(editorGroup, kChangedBox, "geändert"));

  QCheckBox* hostMode = DisplayBox(this, kHostModeBox, "Hostmodus");
  auto* weiter = new QPushButton(MenuText("~Weiter"), this);
  SetControlId(weiter, kContinue);
  weiter->setDefault(true);
  // The button closes with kContinue as the result, so a caller can tell it from Escape, which
  // QDialog turns into done(Rejected).
  QObject::connect(weiter, &QPushButton::clicked, this, [this] { done(kContinue); });

  auto* grid = new QGridLayout;
  grid->addWidget(connect, 0, 0);
  grid->addWidget(link, 0, 1);
  grid->addWidget(logs, 1, 0);
  grid->addWidget(polls, 1, 1);
  grid->addWidget(sends, 2, 0);
  grid->addWidget(editorGroup, 2, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(weiter);
  bottom->addStretch(1);
  bottom->addWidget(hostMode);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(bottom);

  // Without link-status requests there is nothing to show there.
  if (state_.settings.LinkPollInterval == 0) link->setEnabled(false);

  // The first timeout comes only after kRefreshMs, so the lines are filled once here; this needs
  // all controls and their ids in place.
  Refresh();
  timer_.setInterval(kRefreshMs);
  QObject::connect(&timer_, &QTimer::timeout, this, &ProgramStatusDialog::Refresh);
  timer_.start();
}

QLabel* ProgramStatusDialog::Line(int id) const { return FindControl<QLabel>(this, id); }

QCheckBox* ProgramStatusDialog::Box(int id) const { return FindControl<QCheckBox>(this, id); }

QGroupBox* ProgramStatusDialog::Group(int id) const { return FindControl<QGroupBox>(this, id); }

void ProgramStatusDialog::Refresh() {
  for (int s = 1; s < kChannels; ++s) {
    const ChannelState& c = state_.channels[s];
    SetText(Line(kConnectLines[s - 1]), FromCp850(c.ConnectStatusText.Get()));
    SetText(Line(kLinkLines[s - 1]), FromCp850(c.LinkStatusText.Get()));
    // Lines of channels without a logfile or a send keep what they showed last.
    if (c.SendActive) SetText(Line(kSendLines[s - 1]), QString::fromStdString(c.SendName));
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelState& c = state_.channels[ch];
    if (c.LogActive) SetText(Line(kLogLines[ch]), QString::fromStdString(c.LogName));
    SetText(Line(kPollLines[ch]), QString::fromUtf8(PollStateText(c.PollState.load())));
  }
  const EditorStatus editor = editor_ ? editor_() : EditorStatus{};
  // An empty name leaves the line as it is, "-" until the editor first has a file.
  if (!editor.fileName.empty()) SetText(Line(kEditorLine), QString::fromStdString(editor.fileName));
  Box(kChangedBox)->setChecked(editor.changed);
  Box(kHostModeBox)->setChecked(state_.TncSynced.load());
}

// The button and Escape both end here, so this one place stops the refresh for either way of
// closing.
void ProgramStatusDialog::done(int result) {
  timer_.stop();
  QDialog::done(result);
}

}  // namespace qvrx
