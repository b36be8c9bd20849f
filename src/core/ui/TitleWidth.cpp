#include "core/ui/TitleWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace qvrx {

namespace {

void FitToTitle(QWidget* window) {
  int need = TitleBarWidth(window->windowTitle(), TitleFont(window));
  if (const QScreen* screen =
          window->screen() ? window->screen() : QGuiApplication::primaryScreen())
    need = std::min(need, screen->availableGeometry().width());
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
