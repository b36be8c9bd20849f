// A window's accelerator table: keys that stand for command ids while the window has the
// keyboard, taken before anything else sees the key, menu-bar mnemonics included (Alt+F is
// "MLE-Standard~font" in the control window even though its menu bar has "~Fenster").
//
//   AcceleratorTable keys(window, ControlAccelerators(), [](int id) { ... });
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace qvrx {

struct Accelerator {
  int key;                          // Qt::Key
  Qt::KeyboardModifiers modifiers;  // exactly these (the keypad bit is ignored)
  int command;
};

class AcceleratorTable : public QObject {
  Q_OBJECT
 public:
  // Watches the keys of `window` and its children for as long as both live.
  AcceleratorTable(QWidget* window, std::vector<Accelerator> entries,
                   std::function<void(int)> onCommand);
  ~AcceleratorTable() override;

  const std::vector<Accelerator>& Entries() const { return entries_; }
  // The command of a key, 0 when the table has none.
  int CommandFor(int key, Qt::KeyboardModifiers modifiers) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Mine(QObject* receiver) const;

  QPointer<QWidget> window_;
  std::vector<Accelerator> entries_;
  std::function<void(int)> onCommand_;
};

}  // namespace qvrx
