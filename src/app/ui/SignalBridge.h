// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so that a session logout
// or Ctrl+C in the terminal ends the program through its normal exit. While it lives, SIGXFSZ is
// ignored, so that a file-size limit makes a write fail instead of ending the program.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace qvrx {

class SignalBridge : public QObject {
  Q_OBJECT
 public:
  explicit SignalBridge(std::function<void()> onSignal, QObject* parent = nullptr);
  ~SignalBridge() override;

 private:
  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qvrx
