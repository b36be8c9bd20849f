// The control window's commands: the main menu, its accelerator table, the poll clock on the
// window's timer, the exit sequence, and every command of the menu table.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "control/ExitSequence.h"
#include "control/PollClock.h"
#include "session/LinkStatusLine.h"

namespace qvrx {

class AcceleratorTable;
class AnswerWindow;
class Port;
class Prompts;
class QtFrameHost;
class TncInit;
class TncInitUi;
class Tones;
struct ProgramState;

// What the commands need from the channel windows.
struct ChannelWindowHooks {
  std::function<void(int channel)> fetchText;
  std::function<void(int channel, const std::string& text)> showStatusLine;
  std::function<void()> detachStatusLines;
  std::function<void(int channel, int command)> postCommand;  // e.g. 168 clear buffer
};

class ControlCommands : public QObject {
  Q_OBJECT
 public:
  ControlCommands(ProgramState& state, Prompts& prompts, QtFrameHost& host, Port& port,
                  TncInit& tncInit, TncInitUi& tncInitUi, Tones& tones);
  ~ControlCommands() override;

  // Gives the control window its menu, its keys and its tick; called once it exists.
  void Install(ChannelWindowHooks channels);
  void Dispatch(int command);
  void RefreshMenuStates();
  // The exit sequence for a close (or, with `quit`, a quit message) of the control window.
  // `unattended` (a signal) takes the exit dialog's defaults without asking.
  void RequestExit(bool quit, bool unattended = false);

  PollClock& Clock() { return *clock_; }
  LinkStatusLine& Links() { return *links_; }

 private:
  void PortDiagnostic();
  void ShowAnswers();
  bool RequireFile(const char* file, const char* text);

  ProgramState& state_;
  Prompts& prompts_;
  QtFrameHost& host_;
  Port& port_;
  TncInit& tncInit_;
  TncInitUi& tncInitUi_;
  Tones& tones_;
  ChannelWindowHooks channels_;
  std::unique_ptr<LinkStatusLine> links_;
  std::unique_ptr<PollClock> clock_;
  std::unique_ptr<ExitSequence> exit_;
  std::unique_ptr<AnswerWindow> answers_;
  QPointer<AcceleratorTable> accelerators_;
  bool unattended_ = false;
};

}  // namespace qvrx
