/*
 * Drives modal dialogs from timers, because exec() blocks the test while its event loop still
 * delivers timer events. WhenModal is armed before the blocking call and polls for a dialog;
 * ExecWith starts a known dialog itself. Both close a dialog left open after kGiveUpMs and record
 * a test failure.
 */
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace qvrx::test {

namespace {

constexpr int kPollMs = 10;
constexpr int kGiveUpMs = 5000;

}  // namespace

QApplication* EnsureApp() {
  // QApplication keeps references to argc and argv, so they have to live as long as it does.
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Without a platform chosen in the environment the tests run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

void WhenModal(std::function<void(QWidget*)> action) {
  EnsureApp();
  auto* poll = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, waited, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
      // Stopped before the action runs, so an event loop nested in the action cannot trigger it
      // again.
      poll->stop();
      poll->deleteLater();
      QPointer<QWidget> guard(modal);
      action(modal);
      // Safety net: whatever the action did, the dialog must not stay open for ever.
      QTimer::singleShot(kGiveUpMs, [guard] {
        // The guard turns null once the widget is deleted, so a dialog already gone is left alone.
        if (auto* d = qobject_cast<QDialog*>(guard.data()); d && d->isVisible()) {
          ADD_FAILURE() << "dialog still open after the scripted action";
          d->done(-1);
        }
      });
      return;
    }
    *waited += kPollMs;
    // At 10 ms a tick, the 501st tick without a dialog gives up.
    if (*waited > kGiveUpMs) {
      ADD_FAILURE() << "no modal dialog appeared";
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start(kPollMs);
}

void SendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

void TypeText(QWidget* target, const QString& text) {
  for (QChar c : text) SendKey(target, Qt::Key_unknown, QString(c));
}

int ExecWith(QDialog& dialog, std::function<void()> action) {
  EnsureApp();
  QPointer<QDialog> guard(&dialog);
  // A zero timer fires only once exec() runs its event loop.
  QTimer::singleShot(0, &dialog, [action = std::move(action)] { action(); });
  QTimer::singleShot(kGiveUpMs, &dialog, [guard] {
    if (guard && guard->isVisible()) {
      ADD_FAILURE() << "dialog still open after the scripted action";
      guard->done(-1);
    }
  });
  return dialog.exec();
}

}  // namespace qvrx::test
