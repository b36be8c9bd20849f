/*
 * Lets the user set the bell of one channel and try it before storing it. The dialog works on its
 * own copy of the duration in workingMs_, which the slider changes, the label shows and the test
 * button plays; the state gets it together with the three switches only in accept(). BellScale
 * draws its ticks from the slider's own geometry, so the two stay aligned in every style. The flag
 * BellsDlgOpen is set from construction to destruction and keeps a second dialog from opening.
 */
#include "session/ui/BellDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include "core/ProgramState.h"
#include "core/Sounds.h"
#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "session/BellSettings.h"

namespace qvrx {

namespace {

constexpr int kScaleEvery = 5;  // a labelled tick every 5 positions, i.e. 100 ms
constexpr int kScaleTick = 5;   // length of a tick in pixels

}  // namespace

BellSlider::BellSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, kBellPositions - 1);
  setPageStep(kScaleEvery);
}

QSize BellSlider::sizeHint() const {
  const QSize base = QSlider::sizeHint();
  // At least 260 pixels wide, which leaves room for the labels of the scale.
  return {std::max(base.width(), 260), base.height()};
}

int BellSlider::CentreOf(int position) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  // The handle's left edge travels only this far, since the handle stays inside the groove. With a
  // groove of 200 from x = 0 and a handle of 20, the span is 180: the centre is at 10 for the
  // first position and at 190 for the last.
  const int span = groove.width() - handle.width();
  return groove.left() + handle.width() / 2 +
         QStyle::sliderPositionFromValue(minimum(), maximum(), position, span);
}

BellScale::BellScale(const BellSlider* slider, QWidget* parent)
    : QWidget(parent), slider_(slider) {}

QSize BellScale::sizeHint() const {
  return {slider_->sizeHint().width(), kScaleTick + 2 + fontMetrics().height()};
}

void BellScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  // Slider and scale are separate widgets, so the slider's x is brought into the scale's
  // coordinates by way of the window both lie in.
  const int offset = slider_->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
  for (int position = 0; position < kBellPositions; position += kScaleEvery) {
    const int x = offset + slider_->CentreOf(position);
    painter.drawLine(x, 0, x, kScaleTick - 1);
    const QString label = QString::number(BellMsForPosition(position));
    const int width = metrics.horizontalAdvance(label);
    // Centres the label under its tick but keeps it inside the widget. The inner maximum keeps the
    // upper bound from falling below 0 when the label is wider than the widget, as std::clamp
    // needs ordered bounds.
    const int left = std::clamp(x - width / 2, 0, std::max(0, this->width() - width));
    painter.drawText(left, kScaleTick + 2 + metrics.ascent(), label);
  }
}

BellDialog::BellDialog(ProgramState& state, Tones& tones, int channel, QWidget* parent)
    : QDialog(parent), state_(state), tones_(tones), channel_(channel) {
  state_.session.Dialogs.BellsDlgOpen = true;
  setWindowTitle(QStringLiteral("Klingeleinstellungen"));
  const BellChoice choice = ReadBellChoice(state, channel);
  workingMs_ = choice.BellMs;

  auto* layout = new QVBoxLayout(this);
  duration_ = new QLabel(this);
  layout->addWidget(duration_);
  slider_ = new BellSlider(this);
  SetControlId(slider_, kSlider);
  // Set before the signal is connected: a stored duration beyond the scale stays as it is
  // until the slider is moved.
  slider_->setValue(BellSliderPosition(workingMs_));
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    workingMs_ = BellMsForPosition(position);
    ShowDuration();
  });
  layout->addWidget(slider_);
  layout->addWidget(new BellScale(slider_, this));
  // The slider got its value before the connection existed, so the label needs this first call.
  ShowDuration();

  auto* test = MakeButton(this, kTest, "Test Ctrl-~G");
  // Reads workingMs_ at the click, so the bell sounds with the duration now shown, stored or not.
  connect(test, &QPushButton::clicked, this, [this] { PlayBell(tones_, workingMs_); });
  auto* testRow = new QHBoxLayout;
  testRow->addWidget(test);
  testRow->addStretch(1);
  layout->addLayout(testRow);

  layout->addWidget(MakeBox(this, kClickOnRx, "Klick beim ~Textempfang", choice.ClickOnRx));
  layout->addWidget(MakeBox(this, kPopupBeep, "~Pieps beim Session-Popup ", choice.PopupBeep));
  layout->addWidget(MakeBox(this, kConnectBell, "~Connect-Klingel ", choice.ConnectBell));

  layout->addLayout(EnterCancelRow(this, kEnter, kCancel).row);
  KeepTitleVisible(this);
}

BellDialog::~BellDialog() { state_.session.Dialogs.BellsDlgOpen = false; }

QCheckBox* BellDialog::Box(int id) const { return FindControl<QCheckBox>(this, id); }

QPushButton* BellDialog::Button(int id) const { return FindControl<QPushButton>(this, id); }

void BellDialog::ShowDuration() {
  duration_->setText(QString::fromStdString(BellDurationText(workingMs_)));
}

void BellDialog::accept() {
  // The duration comes from workingMs_ and not from the slider, which cannot express a value
  // beyond its scale.
  StoreBellChoice(state_, channel_,
                  BellChoice{workingMs_, Box(kClickOnRx)->isChecked(), Box(kPopupBeep)->isChecked(),
                             Box(kConnectBell)->isChecked()});
  QDialog::accept();
}

BellDialog* OpenBellDialog(ProgramState& state, Tones& tones, int channel, QWidget* parent) {
  if (state.session.Dialogs.BellsDlgOpen) return nullptr;
  auto* dialog = new BellDialog(state, tones, channel, parent);
  // The dialog is deleted after closing, so a caller must not use the returned pointer beyond
  // that. Its destructor then clears the open flag.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  // show() returns at once; the dialog blocks its parent window but not the caller.
  dialog->show();
  return dialog;
}

}  // namespace qvrx
