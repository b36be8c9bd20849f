/*
 * Shows one channel's state in labels that a timer keeps refreshing from ReadChannelInfo. The
 * constructor tags the controls with numeric ids, and Fill finds them again by the same ids, so
 * the two must stay in step. The shared ChannelInfoOpen flag is set by the constructor, cleared by
 * the destructor and tested by OpenChannelInfoDialog, which keeps a second dialog from opening.
 */
#include "session/ui/ChannelInfoDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ProgramState.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "session/ChannelInfo.h"

namespace qvrx {

namespace {

// Plain text keeps Qt from reading channel data as rich text, and the minimum width stops short
// texts from shrinking the dialog.
QLabel* MakeLine(QWidget* parent, int id) {
  auto* line = new QLabel(parent);
  SetControlId(line, id);
  line->setTextFormat(Qt::PlainText);
  line->setMinimumWidth(280);
  return line;
}

QGroupBox* MakeGroup(QWidget* parent, int id, const char* title, QLabel* line) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  SetControlId(group, id);
  auto* column = new QVBoxLayout(group);
  // The layout makes the group the label's parent, so disabling the group greys the label too.
  column->addWidget(line);
  return group;
}

}  // namespace

ChannelInfoDialog::ChannelInfoDialog(ProgramState& state, int channel, QWidget* parent)
    : QDialog(parent), state_(state), channel_(channel) {
  state_.session.Dialogs.ChannelInfoOpen = true;
  setWindowTitle(QString::fromStdString(ChannelInfoTitle(channel)));

  auto* layout = new QVBoxLayout(this);
  auto* link = MakeGroup(this, kLinkGroup, "Link-Status", MakeLine(this, kLinkStatus));
  layout->addWidget(link);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral(" Poll-Status:"), this), 0, 0);
  grid->addWidget(MakeLine(this, kPollState), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral(" Letzter Rx-Frame:"), this), 1, 0);
  grid->addWidget(MakeLine(this, kRxFrame), 1, 1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  layout->addWidget(MakeGroup(this, kLogGroup, "Logfile", MakeLine(this, kLogLine)));
  layout->addWidget(MakeLine(this, kCaptureLine));
  layout->addWidget(MakeGroup(this, kSendGroup, "ASCII-Sendfile", MakeLine(this, kSendLine)));

  auto* next = new QPushButton(MenuText("~Weiter"), this);
  SetControlId(next, kContinue);
  next->setDefault(true);
  connect(next, &QPushButton::clicked, this, &ChannelInfoDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(next);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  // The monitor has no link status, and without link polling it is never refreshed.
  const bool linkPolled = ReadChannelInfo(state_, channel_).LinkGroupEnabled;
  // This is decided once, at opening. Fill still writes the label later, but does not change
  // whether the group is enabled.
  link->setEnabled(linkPolled);

  connect(&timer_, &QTimer::timeout, this, &ChannelInfoDialog::Fill);
  timer_.start(kChannelInfoRefreshMs);
  // The timer first fires after a full interval, so without this call the labels would start out
  // empty.
  Fill();
  KeepTitleVisible(this);
}

ChannelInfoDialog::~ChannelInfoDialog() { state_.session.Dialogs.ChannelInfoOpen = false; }

QLabel* ChannelInfoDialog::Line(int id) const { return FindControl<QLabel>(this, id); }

QGroupBox* ChannelInfoDialog::Group(int id) const { return FindControl<QGroupBox>(this, id); }

QPushButton* ChannelInfoDialog::ContinueButton() const {
  return FindControl<QPushButton>(this, kContinue);
}

// The two group titles are optional: when none is delivered, the group keeps the title it had
// last, not the one from the constructor.
void ChannelInfoDialog::Fill() {
  const ChannelInfo info = ReadChannelInfo(state_, channel_);
  Line(kLinkStatus)->setText(QString::fromStdString(info.LinkStatus));
  Line(kPollState)->setText(QString::fromStdString(info.PollState));
  Line(kRxFrame)->setText(QString::fromStdString(info.RxFrame));
  Line(kLogLine)->setText(QString::fromStdString(info.LogLine));
  if (info.LogTitle) Group(kLogGroup)->setTitle(QString::fromStdString(*info.LogTitle));
  Line(kCaptureLine)->setText(QString::fromStdString(info.CaptureLine));
  Line(kSendLine)->setText(QString::fromStdString(info.SendLine));
  if (info.SendTitle) Group(kSendGroup)->setTitle(QString::fromStdString(*info.SendTitle));
}

// Accept, reject and Escape all end here, so the refresh stops even while the closed dialog still
// awaits its deletion.
void ChannelInfoDialog::done(int result) {
  timer_.stop();
  QDialog::done(result);
}

ChannelInfoDialog* OpenChannelInfoDialog(ProgramState& state, int channel, QWidget* parent) {
  // The flag falls only in the destructor, so a call between closing and deletion also gets
  // nullptr.
  if (state.session.Dialogs.ChannelInfoOpen) return nullptr;
  auto* dialog = new ChannelInfoDialog(state, channel, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
  return dialog;
}

}  // namespace qvrx
