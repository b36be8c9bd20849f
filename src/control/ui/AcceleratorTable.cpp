#include "control/ui/AcceleratorTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <utility>

namespace qvrx {

AcceleratorTable::AcceleratorTable(QWidget* window, std::vector<Accelerator> entries,
                                   std::function<void(int)> onCommand)
    : QObject(window),
      window_(window),
      entries_(std::move(entries)),
      onCommand_(std::move(onCommand)) {
  // On the application, so that the key is seen before the shortcut map (which would give
  // Alt+F to the menu bar) and before the focus widget (which would take Tab).
  qApp->installEventFilter(this);
}

AcceleratorTable::~AcceleratorTable() {
  if (qApp) qApp->removeEventFilter(this);
}

int AcceleratorTable::CommandFor(int key, Qt::KeyboardModifiers modifiers) const {
  modifiers &= ~Qt::KeypadModifier;
  for (const Accelerator& a : entries_)
    if (a.key == key && a.modifiers == modifiers) return a.command;
  return 0;
}

bool AcceleratorTable::Mine(QObject* receiver) const {
  if (!window_ || !receiver) return false;
  if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window() == window_;
  // Without a focus widget the shortcut check goes to the window itself.
  return receiver->isWindowType() && receiver == window_->windowHandle();
}

bool AcceleratorTable::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int command = CommandFor(key->key(), key->modifiers());
  if (command == 0 || !Mine(watched)) return false;
  // Claiming the override keeps the shortcuts out; the key press that follows is the command.
  event->accept();
  if (type == QEvent::KeyPress && onCommand_) onCommand_(command);
  return true;
}

}  // namespace qvrx
