/*
 * Lets the user edit the poll intervals of five channels and the standby wait in spin boxes, plus
 * up to two optional check boxes. The constructor copies the current values into the controls, and
 * only accept writes them back, so a cancelled dialog leaves the settings as they were. Controls
 * are found again by their numeric ids, which must match between building and storing.
 */
#include "control/ui/PollTimingDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Settings.h"
#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// The range is set before the value because a spin box clamps to its current range: with the
// default maximum of 99, a value of 150 would end up as 99. A stored value outside the range is
// shown clamped, and accept then stores the clamped number.
QSpinBox* MakeSpin(QWidget* parent, int id, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  SetControlId(spin, id);
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

}  // namespace

// The settings and any non-null pointers are kept and written in accept, so they must outlive the
// dialog.
PollTimingDialog::PollTimingDialog(Settings& settings, QWidget* parent, bool* fetchNow,
                                   bool* extPoll)
    : QDialog(parent), settings_(settings), fetchNow_(fetchNow), extPoll_(extPoll) {
  setWindowTitle(QStringLiteral("Polltiming der Session-Fenster"));
  KeepTitleVisible(this);

  auto* grid = new QGridLayout;
  const char* columns[] = {"Busy", "Aktiv", "Standby"};
  for (int col = 0; col < 3; ++col) {
    auto* heading = new QLabel(QString::fromUtf8(columns[col]), this);
    heading->setAlignment(Qt::AlignHCenter);
    grid->addWidget(heading, 0, col + 1);
  }
  const char* rows[] = {"Monitor", "Session 1", "Session 2", "Session 3", "Session 4"};
  // Index 0 is the monitor and 1 to 4 are the sessions, in the id arrays as in Settings::Channel.
  // Session 3, for example, is ch 3: grid row 4, with ids 627, 630 and 633. Row 0 and column 0
  // hold the headings and names.
  for (int ch = 0; ch < 5; ++ch) {
    const ChannelSettings& c = settings.Channel[ch];
    grid->addWidget(new QLabel(QString::fromUtf8(rows[ch]), this), ch + 1, 0);
    grid->addWidget(MakeSpin(this, kBusyIds[ch], 1, 100, c.PollBusy), ch + 1, 1);
    grid->addWidget(MakeSpin(this, kActiveIds[ch], 1, 100, c.PollActive), ch + 1, 2);
    grid->addWidget(MakeSpin(this, kStandbyIds[ch], 1, 200, c.PollStandby), ch + 1, 3);
  }

  auto* waitRow = new QHBoxLayout;
  waitRow->addWidget(new QLabel(QStringLiteral(" Wartezeit bis zum Standby [s] "), this));
  waitRow->addStretch(1);
  waitRow->addWidget(MakeSpin(this, kStandbyWait, 1, 200, settings.StandbyWaitSec));

  QHBoxLayout* buttons = EnterCancelRow(this, kEnter, kCancel).row;

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(waitRow);
  // The box exists exactly when its pointer was given; accept tests the same pointer before it
  // reads the box.
  if (fetchNow_) {
    auto* box = new QCheckBox(QStringLiteral("Daten sofort nachholen"), this);
    SetControlId(box, kFetchNow);
    box->setChecked(*fetchNow_);
    layout->addWidget(box);
  }
  if (extPoll_) {
    auto* box = new QCheckBox(MenuText("Sammel~abfrage (Kanal 255)"), this);
    SetControlId(box, kExtPoll);
    box->setChecked(*extPoll_);
    layout->addWidget(box);
  }
  layout->addLayout(buttons);
}

QSpinBox* PollTimingDialog::Spin(int id) const { return FindControl<QSpinBox>(this, id); }

QCheckBox* PollTimingDialog::FetchNowBox() const { return FindControl<QCheckBox>(this, kFetchNow); }

QCheckBox* PollTimingDialog::ExtPollBox() const { return FindControl<QCheckBox>(this, kExtPoll); }

void PollTimingDialog::accept() {
  // A number still being typed counts as entered.
  for (QSpinBox* spin : findChildren<QSpinBox*>()) spin->interpretText();
  // Uses the same index and id arrays as the constructor, so each number returns to the field it
  // came from.
  for (int ch = 0; ch < 5; ++ch) {
    ChannelSettings& c = settings_.Channel[ch];
    c.PollBusy = Spin(kBusyIds[ch])->value();
    c.PollActive = Spin(kActiveIds[ch])->value();
    c.PollStandby = Spin(kStandbyIds[ch])->value();
  }
  settings_.StandbyWaitSec = Spin(kStandbyWait)->value();
  if (fetchNow_) *fetchNow_ = FetchNowBox()->isChecked();
  if (extPoll_) *extPoll_ = ExtPollBox()->isChecked();
  done(1);
}

void PollTimingDialog::reject() { done(0); }

}  // namespace qvrx
