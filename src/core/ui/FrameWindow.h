// A top-level frame of the program (control window, channel windows, editor) that tells the
// window system when it is closed or destroyed.
#pragma once

#include <QCloseEvent>
#include <QMainWindow>
#include <functional>

namespace qvrx {

class FrameWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit FrameWindow(QWidget* parent = nullptr) : QMainWindow(parent) {}

  // Called instead of closing: the channel windows and the editor only hide, the control
  // window runs the exit. Without a handler the window closes.
  std::function<void()> onCloseRequest;

 protected:
  void closeEvent(QCloseEvent* event) override;

 public:
  // The shutdown closes the window for good, past the handler.
  void CloseForGood();

 private:
  bool closingForGood_ = false;
};

}  // namespace qvrx
