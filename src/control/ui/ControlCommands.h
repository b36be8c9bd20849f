// The control window's commands on Qt: the main menu, its accelerator table, the poll clock and
// the exit sequence, and the dispatch of a command to the command switch (RunControlCommand).
// The windows and dialogs the commands, the clock and the exit reach are handed in at
// construction as the interfaces of their layers; the program implements each once.
#pragma once

#include <QObject>
#include <QPointer>

#include "control/AsciiSend.h"
#include "control/ControlCommands.h"
#include "control/ExitSequence.h"
#include "control/PollClock.h"
#include "session/LinkStatusLine.h"

class QWidget;

namespace qvrx {

class AcceleratorTable;
class FrameWindow;
class Port;
class Prompts;
class TncInit;
class Tones;
class WindowSystem;
struct ProgramState;

// What the commands need from the frame that holds the program's windows.
class ControlFrame {
 public:
  virtual ~ControlFrame() = default;
  virtual WindowSystem& Windows() = 0;
  // The control window, or nullptr before it exists and after it is gone.
  virtual FrameWindow* Control() const = 0;
  // A top-level window by its WindowSystem id, or nullptr.
  virtual QWidget* Frame(int win) = 0;
  // The exit is confirmed: the main loop ends.
  virtual void ConfirmExit() = 0;
};

// The windows and dialogs the control window's parts reach.
struct ControlWindows {
  ControlDialogs& dialogs;
  ClockWindows& clock;
  ExitWindows& exit;
  SessionWindows& sessions;
};

class ControlCommands : public QObject {
  Q_OBJECT
 public:
  ControlCommands(ProgramState& state, Prompts& prompts, ControlFrame& frame, Port& port,
                  TncInit& tncInit, Tones& tones, ControlWindows windows, ExtSettingsRef ext = {});
  ~ControlCommands() override;

  // Gives the control window its menu and its keys; called once it exists. The caller hands
  // the window's commands to Dispatch and its tick to Clock().
  void Install();
  void Dispatch(int command);
  void RefreshMenuStates();
  // The exit sequence for a close (or, with `quit`, a quit message) of the control window.
  // `unattended` (a signal) takes the exit dialog's defaults without asking. Before the
  // control window is installed the exit is confirmed at once.
  void RequestExit(bool quit, bool unattended = false);
  // The exit runs unattended: its dialog takes the defaults.
  bool Unattended() const { return unattended_; }

  PollClock& Clock() { return clock_; }
  LinkStatusLine& Links() { return links_; }

  // The ASCII file send: StartAsciiSend for the quiet sends of the other parts.
  AsciiSend& Ascii() { return ascii_; }
  // The send dialog 576 for the file in the channel's SendName, and the send when it is
  // accepted (not quiet); true when the send started. The caller marks AsciiDlgChannel.
  bool RunAsciiSendDialog(int channel);
  // The parameter dialog 601 of the channel's running send.
  void RunAsciiParameterDialog(int channel);

 private:
  ProgramState& state_;
  Prompts& prompts_;
  ControlFrame& frame_;
  Port& port_;
  TncInit& tncInit_;
  Tones& tones_;
  ExtSettingsRef ext_;
  ControlDialogs& dialogs_;
  LinkStatusLine links_;
  AsciiSend ascii_;
  PollClock clock_;
  ExitSequence exit_;
  QPointer<AcceleratorTable> accelerators_;
  bool installed_ = false;
  bool unattended_ = false;
};

}  // namespace qvrx
