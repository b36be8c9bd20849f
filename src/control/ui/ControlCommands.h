// The control window's commands on Qt: the main menu, its accelerator table, the poll clock and
// the exit sequence with their windows, and the dialogs the command switch (RunControlCommand)
// opens through its hooks.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "control/AsciiSend.h"
#include "control/ControlCommands.h"
#include "control/ExitSequence.h"
#include "control/PollClock.h"
#include "control/ui/ProgramStatusDialog.h"
#include "session/LinkStatusLine.h"

class QWidget;

namespace qvrx {

class AcceleratorTable;
class AnswerWindow;
class FrameWindow;
class Port;
class Prompts;
class TncInit;
class TncInitUi;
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
  // The control window relabels its session buttons / redraws its status area.
  virtual void LabelSessionButtons() = 0;
  virtual void RedrawStatus() = 0;
  // The exit is confirmed: the main loop ends.
  virtual void ConfirmExit() = 0;
};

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
  ControlCommands(ProgramState& state, Prompts& prompts, ControlFrame& frame, Port& port,
                  TncInit& tncInit, TncInitUi& tncInitUi, Tones& tones, ExtSettingsRef ext = {});
  ~ControlCommands() override;

  // Gives the control window its menu and its keys; called once it exists. The caller hands
  // the window's commands to Dispatch and its tick to Clock().
  void Install(ChannelWindowHooks channels);
  void Dispatch(int command);
  void RefreshMenuStates();
  // The exit sequence for a close (or, with `quit`, a quit message) of the control window.
  // `unattended` (a signal) takes the exit dialog's defaults without asking.
  void RequestExit(bool quit, bool unattended = false);

  PollClock& Clock() { return *clock_; }
  LinkStatusLine& Links() { return *links_; }
  // The commands' windows and dialogs; the program adds those of the layers above.
  ControlCommandHooks& Hooks() { return hooks_; }
  // The exit sequence, once installed (nullptr before).
  ExitSequence* Exit() { return exit_.get(); }

  // The ASCII file send: StartAsciiSend for the quiet sends of the other parts.
  AsciiSend& Ascii() { return *ascii_; }
  // The editor's file and changed flag for the program status; the program fills it in, since
  // the editor lives in a layer above. Empty until then.
  std::function<EditorStatus()> editorStatus = [] { return EditorStatus{}; };
  // The send dialog 576 for the file in the channel's SendName, and the send when it is
  // accepted (not quiet); true when the send started. The caller marks AsciiDlgChannel.
  bool RunAsciiSendDialog(int channel);
  // The parameter dialog 601 of the channel's running send.
  void RunAsciiParameterDialog(int channel);

 private:
  ControlCommandHooks DialogHooks();

  ProgramState& state_;
  Prompts& prompts_;
  ControlFrame& frame_;
  Port& port_;
  TncInit& tncInit_;
  TncInitUi& tncInitUi_;
  Tones& tones_;
  ExtSettingsRef ext_;
  ChannelWindowHooks channels_;
  ControlCommandHooks hooks_;
  std::unique_ptr<LinkStatusLine> links_;
  std::unique_ptr<AsciiSend> ascii_;
  std::unique_ptr<PollClock> clock_;
  std::unique_ptr<ExitSequence> exit_;
  std::unique_ptr<AnswerWindow> answers_;
  QPointer<AcceleratorTable> accelerators_;
  bool unattended_ = false;
};

}  // namespace qvrx
