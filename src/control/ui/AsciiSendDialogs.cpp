/*
 * Lets the user look over an ASCII file send on one channel before it starts, and adjust or abort
 * it while it runs. Both dialogs work directly on the given ProgramState, held by reference, so it
 * must outlive them. File name and counters come from the channel's state, the rate from its
 * settings, where it is written back only on accept. Neither dialog transmits anything: the result
 * 1 or 0 and the SendAbort flag carry the decision out.
 */
#include "control/ui/AsciiSendDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "control/AsciiSend.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/TextView.h"
#include "core/ui/Fonts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// Both spin buttons offer 0..255; a 0 sends at 1 character per second (AsciiRateInUse).
QSpinBox* MakeRateSpin(QWidget* parent, std::int32_t rate) {
  auto* spin = new QSpinBox(parent);
  SetControlId(spin, kIdRateSpin);
  // The range has to be set before the value, since a spin box cuts values to its current range,
  // which is 0 to 99 at first.
  spin->setRange(0, kAsciiRateLimit);
  // A stored rate outside the range is shown as the nearest limit, and accept then stores that
  // limit in its place.
  spin->setValue(std::clamp<std::int32_t>(rate, 0, kAsciiRateLimit));
  return spin;
}

QPushButton* MakeButton(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(MenuText(text), parent);
  SetControlId(button, id);
  // In a dialog, push buttons are auto-default, so Enter would press whichever has the focus.
  // Without that, Enter goes to the button marked with setDefault.
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeText(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  SetControlId(label, id);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

}  // namespace

AsciiSendDialog::AsciiSendDialog(ProgramState& state, Prompts& prompts, int channel,
                                 const TextView* editorText, QWidget* parent)
    : QDialog(parent), state_(state), channel_(channel) {
  SetControlId(this, kId);
  ChannelState& c = state.channels[channel];
  setWindowTitle(QStringLiteral("Asciifile versenden an Kanal %1").arg(channel));
  KeepTitleVisible(this);

  rate_ = MakeRateSpin(this, state.settings.Channel[channel].AsciiRate);
  preview_ = new QPlainTextEdit(this);
  SetControlId(preview_, kIdPreview);
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A temporary wrapper, needed only to hand the font over; the preview does not follow later font
  // changes in the editor.
  QtTextView preview(preview_);
  if (editorText) {
    CopyFont(*editorText, preview);
  } else {
    SetFont(preview, state.settings.EditorFont);
  }
  preview_->setMinimumSize(560, 300);

  // Must come before the label text below, which shows the size. It changes the channel's state at
  // once, and cancelling the dialog does not undo it.
  c.SendSize = static_cast<std::int32_t>(GetFileSize(prompts, c.SendName));
  file_ = MakeText(this, kIdFileText);
  file_->setText(
      QStringLiteral("%1 (%2 Zeichen)").arg(QString::fromStdString(c.SendName)).arg(c.SendSize));

  // The file's bytes are decoded as code page 850 for display only; the file itself is not
  // changed.
  preview_->setPlainText(FromCp850(ReadAsciiPreview(c.SendName)));
  preview_->moveCursor(QTextCursor::Start);

  send_ = MakeButton(this, "~Versenden", kIdEnterButton);
  cancel_ = MakeButton(this, "~Abbruch", kIdCancelButton);
  send_->setDefault(true);
  connect(send_, &QPushButton::clicked, this, &AsciiSendDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &AsciiSendDialog::reject);

  auto* rateRow = new QHBoxLayout;
  rateRow->addWidget(new QLabel(QStringLiteral("Zeichen/s"), this));
  rateRow->addWidget(rate_);
  rateRow->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(send_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file_);
  layout->addWidget(preview_, 1);
  layout->addLayout(rateRow);
  layout->addLayout(buttons);
  // The focus starts on the send button and not in the rate field, so Space as well as Enter
  // sends.
  send_->setFocus();
}

void AsciiSendDialog::accept() {
  rate_->interpretText();  // a number still being typed counts as entered
  // The only place where this dialog stores the rate; after a cancel the old one remains.
  state_.settings.Channel[channel_].AsciiRate = rate_->value();
  done(1);
}

void AsciiSendDialog::reject() { done(0); }

AsciiParameterDialog::AsciiParameterDialog(ProgramState& state, int channel, QWidget* parent)
    : QDialog(parent), state_(state), channel_(channel) {
  SetControlId(this, kId);
  setWindowTitle(QStringLiteral("Parameter für ASCII-Versand ändern"));
  KeepTitleVisible(this);
  const ChannelState& c = state.channels[channel];

  rate_ = MakeRateSpin(this, state.settings.Channel[channel].AsciiRate);
  file_ = MakeText(this, kIdFileText);
  file_->setText(QString::fromStdString(c.SendName));
  sent_ = MakeText(this, kIdSentText);
  // Fills the label right away, as the timer first fires only after kRefreshMs.
  ShowSent();

  enter_ = MakeButton(this, "~Eingabe", kIdEnterButton);
  abort_ = MakeButton(this, "~Versand abbrechen", kIdAbortSendButton);
  cancel_ = MakeButton(this, "~Abbruch", kIdCancelButton);
  // Enter closes this dialog without storing a typed rate or aborting the send.
  cancel_->setDefault(true);
  connect(enter_, &QPushButton::clicked, this, &AsciiParameterDialog::accept);
  connect(abort_, &QPushButton::clicked, this, [this] {
    // Only sets the flag for the send to act on. The rate in the spin box is not stored on this
    // path.
    state_.channels[channel_].SendAbort = true;
    done(1);
  });
  connect(cancel_, &QPushButton::clicked, this, &AsciiParameterDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(file_, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral(" Versendete Zeichen:"), this), 1, 0);
  grid->addWidget(sent_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Zeichen/s"), this), 2, 0);
  grid->addWidget(rate_, 2, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(enter_);
  buttons->addWidget(abort_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setMinimumWidth(420);

  connect(&timer_, &QTimer::timeout, this, &AsciiParameterDialog::ShowSent);
  timer_.start(kRefreshMs);
}

// Reads the counters afresh on each call; 512 of 2048 bytes sent shows as "512 von 2048".
void AsciiParameterDialog::ShowSent() {
  const ChannelState& c = state_.channels[channel_];
  sent_->setText(QStringLiteral("%1 von %2").arg(c.SentBytes).arg(c.SendSize));
}

// Stores the rate and leaves SendAbort alone, so accepting does not ask the running send to stop.
void AsciiParameterDialog::accept() {
  rate_->interpretText();
  state_.settings.Channel[channel_].AsciiRate = rate_->value();
  done(1);
}

void AsciiParameterDialog::reject() { done(0); }

// Accept, reject and the abort button all end here, so the timer is stopped in one place.
// QDialog::done only hides the dialog unless it is set to delete itself on close, and the timer
// would otherwise keep firing. It is started only in the constructor, so a dialog shown again
// would no longer refresh its count.
void AsciiParameterDialog::done(int result) {
  timer_.stop();
  QDialog::done(result);
}

}  // namespace qvrx
