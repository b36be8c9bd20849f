#include "core/ui/TitleWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QScreen>
#include <QSpacerItem>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace qvrx {

namespace {

// A message box fixes its own size from its layout's minimum each time it is shown or laid out
// again, so a minimum width set on the box is lost: a row of the title's width in its layout
// keeps the box that wide instead.
void FitMessageBox(QMessageBox* box, int need) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  auto* row = static_cast<QSpacerItem*>(box->property("qvrxTitleRow").value<void*>());
  if (row && grid->indexOf(row) < 0) row = nullptr;
  if (!row) {
    row = new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addItem(row, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    box->setProperty("qvrxTitleRow", QVariant::fromValue<void*>(row));
  } else {
    row->changeSize(need, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  grid->invalidate();
}

void FitToTitle(QWidget* window) {
  int need = TitleBarWidth(window->windowTitle(), TitleFont(window));
  if (const QScreen* screen =
          window->screen() ? window->screen() : QGuiApplication::primaryScreen())
    need = std::min(need, screen->availableGeometry().width());
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    // The spacer sits inside the layout's margins.
    const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
    FitMessageBox(box, std::max(0, need - margins.left() - margins.right()));
    return;
  }
  if (window->minimumWidth() < need) window->setMinimumWidth(need);
}

// Fits the window again when its title changes, so a title set after construction is covered.
class TitleWatcher : public QObject {
 public:
  explicit TitleWatcher(QWidget* window) : QObject(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show)
      FitToTitle(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

QFont TitleFont(const QWidget* window) {
  QFont font = window->font();
  font.setBold(true);
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.15);
  else
    font.setPixelSize(font.pixelSize() * 115 / 100);
  return font;
}

int TitleBarWidth(const QString& title, const QFont& titleFont) {
  const QFontMetrics metrics(titleFont);
  // The icon on the left, minimise, maximise and close on the right, each about a line high,
  // and the margins between them.
  const int frame = 6 * (metrics.height() + 4);
  return metrics.horizontalAdvance(title) + frame;
}

void KeepTitleVisible(QWidget* window) {
  if (!window->property("qvrxTitleWatch").toBool()) {
    window->setProperty("qvrxTitleWatch", true);
    window->installEventFilter(new TitleWatcher(window));
  }
  FitToTitle(window);
}

}  // namespace qvrx
