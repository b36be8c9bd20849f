// Dialog 587 "TNC initialisieren" / "TNC resynchronisieren": lists the progress lines of the
// serial worker and, once the TNC is synchronised, runs the initialisation steps. Its pauses
// are timers, so the other windows go on meanwhile; events that arrive during a pause wait
// until the steps are over and are then handled in the order they came, as they would be had
// the dialog slept.
#pragma once

#include <QDialog>
#include <deque>
#include <memory>

#include "hostlink/TncInit.h"

class QPushButton;

namespace qvrx {

class QtTextView;
class TncInit;
struct LinkShared;

class InitDialog : public QDialog, private InitSteps {
  Q_OBJECT
 public:
  static constexpr int kId = 587;
  static constexpr int kTextArea = 588;
  static constexpr int kBackground = 501;  // "~Weiter im Hintergrund"
  static constexpr int kAbort = 513;       // "Init ~abbrechen"

  // `owner` is the control window; its title is set when the TNC is synchronised.
  InitDialog(LinkShared& state, TncInit& init, QWidget* owner);
  ~InitDialog() override;

  // UM_INITPROGRESS: progress line 1..7 of the serial worker.
  void ShowProgress(int line);

  QtTextView& TextArea() const { return *text_; }
  QPushButton* BackgroundButton() const { return background_; }
  QPushButton* AbortButton() const { return abort_; }
  // The steps after a progress line are running (a pause is pending).
  bool StepsRunning() const { return busy_; }

  // Escape and the close box do what "~Weiter im Hintergrund" does.
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr int kCloseEvent = 0;  // command 501, in the event queue beside the lines
  void Post(int event);
  void Pump();
  void Handle(int event);
  void Abort();
  // InitSteps
  void Append(std::string_view text) override;
  void Wait(int ms, std::function<void()> next) override;
  void SetControlTitle(const std::string& title) override;
  void Done() override;

  LinkShared& state_;
  TncInit& init_;
  std::unique_ptr<QtTextView> text_;
  QPushButton* background_;
  QPushButton* abort_;
  std::deque<int> pending_;
  bool busy_ = false;
  bool closed_ = false;
};

}  // namespace qvrx
