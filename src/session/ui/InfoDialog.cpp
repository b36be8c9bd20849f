/*
 * Shows a two-line message that can close itself after a timeout. A timer calls Tick every second
 * and Tick counts up in countdown_; the check box switches the count off with -1 or restarts it at
 * 0.
 */
#include "session/ui/InfoDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Texts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "session/ui/TimeoutRow.h"

namespace qvrx {

InfoDialog::InfoDialog(const std::string& title, const std::string& firstLine,
                       const std::string& secondLine, int timeoutSec, QWidget* parent)
    : QDialog(parent), timeoutSec_(timeoutSec) {
  setWindowTitle(title.empty() ? QString::fromUtf8(kInformationTitle)
                               : QString::fromStdString(title));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  first_ = new QLabel(QString::fromStdString(firstLine), this);
  second_ = new QLabel(QString::fromStdString(secondLine), this);
  SetControlId(first_, kFirstLine);
  SetControlId(second_, kSecondLine);
  // Station texts (a connect notice) are shown as they are, never as rich text.
  first_->setTextFormat(Qt::PlainText);
  second_->setTextFormat(Qt::PlainText);
  layout->addWidget(first_);
  layout->addWidget(second_);

  const TimeoutRow row = AddTimeoutRow(this, layout);
  continue_ = row.continueButton;
  timeoutBox_ = row.timeoutBox;
  connect(timeoutBox_, &QCheckBox::toggled, this, [this](bool on) { countdown_ = on ? 0 : -1; });
  connect(&timer_, &QTimer::timeout, this, &InfoDialog::Tick);
  // Stops the clock however the dialog was closed, so no tick can accept it a second time.
  connect(this, &QDialog::finished, &timer_, &QTimer::stop);
  timer_.start(1000);
  continue_->setFocus();
}

// The comparison is strict: with a timeout of 10 the tenth tick leaves the dialog open and the
// eleventh accepts it. A timeout of 0 closes it on the first tick.
void InfoDialog::Tick() {
  if (countdown_ == -1) return;
  ++countdown_;
  if (countdown_ > timeoutSec_) {
    timer_.stop();
    accept();
  }
}

}  // namespace qvrx
