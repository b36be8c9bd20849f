/*
 * Paints the program's picture in code and shows it in a dialog with the purpose and the version.
 * The picture label belongs to no layout, so PlacePicture positions it by hand whenever the dialog
 * is shown or resized. The button and reject() both end with 1, so the exit code does not tell
 * them apart.
 */
#include "control/ui/ProductInfoDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/Fonts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

constexpr int kPictureWidth = 220;
constexpr int kPictureHeight = 120;

}  // namespace

QPixmap ProgramPicture() {
  QPixmap pixmap(kPictureWidth, kPictureHeight);
  // A new pixmap has undefined contents, and the corners outside the rounded frame are never
  // painted, so they must be cleared first.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  // Night sky over a strip of land.
  QLinearGradient sky(0, 0, 0, kPictureHeight);
  sky.setColorAt(0, QColor(0x10, 0x20, 0x58));
  sky.setColorAt(1, QColor(0x3A, 0x6E, 0xB4));
  QPainterPath frame;
  // The inset of half a pixel keeps the smoothed edge inside the pixmap: the frame runs from 0.5
  // to 219.5 across and from 0.5 to 119.5 down.
  frame.addRoundedRect(QRectF(0.5, 0.5, kPictureWidth - 1, kPictureHeight - 1), 10, 10);
  p.fillPath(frame, sky);
  p.save();
  // The clip cuts the strip of land to the rounded lower corners; restore() lifts it again before
  // the mast is drawn.
  p.setClipPath(frame);
  p.fillRect(QRectF(0, kPictureHeight - 16, kPictureWidth, 16), QColor(0x2E, 0x5A, 0x2A));
  p.restore();

  // The mast with its beam antenna: a boom and five elements.
  const QPointF top(58, 34);
  p.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(top.x(), kPictureHeight - 16), top);
  p.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(26, 34), QPointF(92, 34));
  // The elements stand at x = 30, 45, 60, 75 and 90 with half lengths 14, 12, 10, 8 and 6, so they
  // get shorter towards the waves.
  for (int i = 0; i < 5; ++i) {
    const qreal x = 30 + i * 15;
    const qreal half = 14 - i * 2;
    p.drawLine(QPointF(x, 34 - half), QPointF(x, 34 + half));
  }

  // Waves leaving the antenna.
  p.setPen(QPen(QColor(0xFF, 0xD0, 0x40), 2.5, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    const qreal r = 12 + i * 10;
    // drawArc() counts in sixteenths of a degree: from -45 degrees over 90, the quarter facing
    // right, around (100, 34) with radii 12, 22 and 32.
    p.drawArc(QRectF(100 - r, 34 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
  }

  // The name and the two packets of a link.
  QFont name(QStringLiteral("Sans Serif"));
  name.setPixelSize(20);
  name.setBold(true);
  p.setFont(name);
  p.setPen(Qt::white);
  p.drawText(QRectF(84, 60, 130, 30), Qt::AlignCenter, QString::fromUtf8(kProductNameText));
  // Otherwise the white pen of the text would outline the packets.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xD0, 0x40));
  p.drawRoundedRect(QRectF(140, 20, 22, 10), 3, 3);
  p.setBrush(QColor(0x80, 0xE0, 0x80));
  p.drawRoundedRect(QRectF(176, 34, 22, 10), 3, 3);
  return pixmap;
}

ProductInfoDialog::ProductInfoDialog(QWidget* parent) : QDialog(parent) {
  SetControlId(this, kId);
  setWindowTitle(QString::fromUtf8(kProductInfoTitle));
  auto* layout = new QVBoxLayout(this);

  frame_ = new QGroupBox(this);
  SetControlId(frame_, kPictureFrame);
  const QPixmap pixmap = ProgramPicture();
  // Without a layout the label adds nothing to the frame's size hint, so the room is reserved
  // here: 260 by 152 for the picture of 220 by 120.
  frame_->setMinimumSize(pixmap.width() + 40, pixmap.height() + 32);
  picture_ = new QLabel(frame_);
  SetControlId(picture_, kPicture);
  picture_->setPixmap(pixmap);
  picture_->resize(pixmap.size());
  layout->addWidget(frame_);

  auto* purpose = new QLabel(QString::fromUtf8(kProductPurposeText), this);
  purpose->setAlignment(Qt::AlignCenter);
  layout->addWidget(purpose);

  auto* versionFrame = new QGroupBox(QStringLiteral("Version"), this);
  auto* versionLayout = new QHBoxLayout(versionFrame);
  version_ = new QLabel(versionFrame);
  SetControlId(version_, kVersion);
  version_->setText(QString::fromUtf8(kProductVersionText));
  version_->setAlignment(Qt::AlignCenter);
  versionLayout->addWidget(version_);
  layout->addWidget(versionFrame);

  continue_ = new QPushButton(MenuText("~Weiter"), this);
  SetControlId(continue_, kContinue);
  continue_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(continue_);
  row->addStretch(1);
  layout->addLayout(row);
  connect(continue_, &QPushButton::clicked, this, [this] { done(1); });

  KeepTitleVisible(this);
  continue_->setFocus();
}

void ProductInfoDialog::reject() { done(1); }

// The constructor cannot place the picture yet, because the layout has not given the frame its
// size by then.
void ProductInfoDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PlacePicture();
}

void ProductInfoDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlacePicture();
}

// The position is relative to the frame, the label's parent. At 260 by 152 the centre is (129,
// 75), which puts the picture at (19, 19).
void ProductInfoDialog::PlacePicture() {
  const QPoint centre = frame_->rect().center();
  picture_->move(centre.x() - picture_->width() / 2, centre.y() + 4 - picture_->height() / 2);
}

}  // namespace qvrx
