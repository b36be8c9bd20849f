/*
 * Builds the dialog that offers the window arrangements and draws its preview pictures. Each
 * picture runs the same ComputeArrangement that places the real windows, here for a fixed screen
 * size, turns the result into top-left coordinates and scales it onto a small pixmap that becomes
 * a button icon. Choosing a button moves no window: the dialog only ends with that button's id as
 * its result, and 0 means nothing was chosen.
 */
#include "control/ui/ArrangeDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "control/Layout.h"
#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// A window in screen pixels with y growing downward, as QPainter wants it; FrameRect has y growing
// upward.
struct Frame {
  int left, top, width, height;
};

// The arrangements drawn as they come out on a 1024 x 768 screen with the default control
// window, top-left based.
constexpr int kPictureW = 1024, kPictureH = 768;

// FrameRect gives the bottom edge measured from the bottom of the screen. A control window of
// {100, 100, 376, 128} therefore has its top at 768 - (100 + 128) = 540.
Frame TopLeft(const FrameRect& r) { return {r.x, kPictureH - (r.y + r.cy), r.cx, r.cy}; }

void DrawFrame(QPainter& p, const Frame& f, double sx, double sy, QColor title) {
  // The outline is drawn one pixel beyond the rectangle's right and bottom edges, hence the - 1.
  // On a 72 x 54 picture both scales are about 0.0703, so a 376 x 128 frame becomes roughly 25.4 x
  // 8.
  const QRectF r(f.left * sx, f.top * sy, f.width * sx - 1, f.height * sy - 1);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::white);
  p.drawRect(r);
  // The title strip starts inside the outline. For a frame 8 high an eighth is only 1, so the
  // minimum of 2 applies.
  p.fillRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 1, std::max(2.0, r.height() / 8)),
             title);
}

// A file that can be opened for reading (a directory opens on Linux, but reads nothing).
bool Readable(const std::string& path) {
  // With an error_code is_directory does not throw; a missing file gives false here and then fails
  // to open.
  std::error_code ec;
  return !std::filesystem::is_directory(path, ec) && std::ifstream(path).is_open();
}

}  // namespace

QPixmap ArrangeDialog::ArrangementPicture(int type, QSize size) {
  QPixmap pix(size);
  pix.fill(QColor(0x00, 0x80, 0x80));  // the desktop
  QPainter p(&pix);
  const double sx = size.width() / double(kPictureW);
  const double sy = size.height() / double(kPictureH);
  const QColor active(0x00, 0x00, 0x80);
  const QColor inactive(0x80, 0x80, 0x80);
  // A type out of range is drawn as the nearest valid one: 0 as 1, 7 as 3.
  const Arrangement a = ComputeArrangement(std::clamp(type, 1, 3), kPictureW, kPictureH,
                                           FrameRect{100, 100, 376, 128});
  // In the order they are stacked: sessions 4 to 1 over the monitor, the editor on top.
  DrawFrame(p, TopLeft(a.control), sx, sy, inactive);
  DrawFrame(p, TopLeft(a.channel[0]), sx, sy, inactive);
  for (int s = 4; s >= 1; --s) DrawFrame(p, TopLeft(a.channel[s]), sx, sy, inactive);
  // Only the editor has the active title colour, since ArrangeWindows activates it last.
  DrawFrame(p, TopLeft(a.editor), sx, sy, active);
  // The painter must release the pixmap before it is returned.
  p.end();
  return pix;
}

ArrangeDialog::ArrangeDialog(const std::string& iniPath, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Fenster anordnen"));
  KeepTitleVisible(this);

  auto* pictures = new QGridLayout;
  struct Picture {
    int id;
    int type;
    const char* heading;
  };
  // The id is the dialog's answer, the type is what ComputeArrangement takes; each row must keep
  // the two matched.
  const Picture list[] = {{arrange::kSideBySide, 1, "Nebeneinander"},
                          {arrange::kOneBelowOther, 2, "Untereinander"},
                          {arrange::kOverlapping, 3, "Überlappend"}};
  int column = 0;
  for (const Picture& pic : list) {
    auto* heading = new QLabel(QString::fromUtf8(pic.heading), this);
    heading->setAlignment(Qt::AlignHCenter);
    auto* button = new QPushButton(this);
    SetControlId(button, pic.id);
    const QPixmap pix = ArrangementPicture(pic.type);
    button->setIcon(QIcon(pix));
    button->setIconSize(pix.size());
    button->setToolTip(QString::fromUtf8(pic.heading));
    button->setAccessibleName(QString::fromUtf8(pic.heading));
    // Copied because pic refers into the local list, which is gone by the time a click arrives.
    const int id = pic.id;
    connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
    pictures->addWidget(heading, 0, column);
    pictures->addWidget(button, 1, column);
    ++column;
  }

  QPushButton* fromIni = MakeButton(this, arrange::kFromIni, " ~Pos. aus INI-Datei ");
  QPushButton* cancel = MakeButton(this, kCancel, "~Abbruch");
  // Tested once, while the dialog is built. That the file opens does not prove that positions can
  // be read from it.
  fromIni->setEnabled(Readable(iniPath));
  connect(fromIni, &QPushButton::clicked, this, [this] { done(arrange::kFromIni); });
  connect(cancel, &QPushButton::clicked, this, &ArrangeDialog::reject);

  // Which windows to arrange: shown, but only "alle" exists.
  auto* windows = new QGroupBox(QStringLiteral("Fenster"), this);
  auto* all = new QRadioButton(MenuText("a~lle"), windows);
  auto* connected = new QRadioButton(MenuText("nur ~connected"), windows);
  SetControlId(all, kAll);
  SetControlId(connected, kConnectedOnly);
  all->setChecked(true);
  auto* windowsLayout = new QVBoxLayout(windows);
  windowsLayout->addWidget(all);
  windowsLayout->addWidget(connected);
  // Disabling the group disables both radio buttons, so the user cannot change the choice.
  windows->setEnabled(false);

  auto* lower = new QHBoxLayout;
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(fromIni);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  lower->addLayout(buttons);
  lower->addStretch(1);
  lower->addWidget(windows);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pictures);
  layout->addLayout(lower);
}

QPushButton* ArrangeDialog::Button(int id) const { return FindControl<QPushButton>(this, id); }

QRadioButton* ArrangeDialog::Radio(int id) const { return FindControl<QRadioButton>(this, id); }

// Escape and closing the window also end up here through QDialog.
void ArrangeDialog::reject() { done(0); }

}  // namespace qvrx
