// The program frame's windows on Qt: creates the control window, the editor, the monitor and
// the sessions (all on the GUI thread), runs the main loop and takes the windows down again.
#pragma once

#include <QPointer>
#include <functional>

#include "app/ProgramFrame.h"
#include "app/ui/ControlWindow.h"
#include "app/ui/QtWindowSystem.h"
#include "control/ui/ControlCommands.h"
#include "files/ui/EditorWindow.h"

namespace qvrx {

class ChannelWindow;
struct ChannelContext;
class Prompts;
struct ProgramState;

class QtFrameHost : public FrameHost, public ControlFrame {
 public:
  // `prompts` shows the box of a refused timer; without it the refusal is silent.
  explicit QtFrameHost(ProgramState& state, Prompts* prompts = nullptr);
  ~QtFrameHost() override;

  bool InitWindowSystem() override;
  bool CreateControlWindow() override;
  void CreateEditorWindow() override;
  WindowSystem& Windows() override { return windows_; }
  bool CreateMonitorWindow() override;
  bool CreateSessionWindows() override;
  void StartTncInitialisation() override;
  void ShowCurrentChannel(int channel) override;
  void SetMenuBarStates() override;
  void RunMessageLoop() override;
  void CloseChannelWindows() override;
  void DestroyControlWindow() override;
  void ProcessPendingEvents() override;

  // What closing the control window does; without it the exit is confirmed at once.
  std::function<void()> onExitRequest;
  // Starts the control window's timer (empty: as it is); a test makes it refuse.
  ControlWindow::TimerStart startTimer;
  // Called once the control window exists (its menu and commands are added then).
  std::function<void()> onControlCreated;
  // Called after the channel windows and the editor exist and whenever menu states change.
  std::function<void()> onMenuStates;
  // Called once the editor exists (its services are given to it then).
  std::function<void()> onEditorCreated;
  // Called for each channel window once it has its text view (restoring its saved buffer).
  std::function<void(int channel)> onChannelCreated;
  // What the channel windows need of the rest of the program; set before start-up.
  void SetChannelContext(ChannelContext* context) { channelContext_ = context; }
  // Runs the TNC initialisation once the port is open.
  std::function<void()> onStartTncInitialisation;
  // Brings a window forward for a command of the buttons or keys.
  void ShowWindowCommand(int command);
  // The exit is confirmed: the main loop ends at the quit that follows.
  void ConfirmExit() override;
  QWidget* Frame(int win) override;
  // The control window relabels its session buttons / redraws its status area.
  void LabelSessionButtons();
  void RedrawStatus();

  QtWindowSystem& QtWindows() { return windows_; }
  ControlWindow* Control() const override { return control_; }
  EditorWindow* Editor() const { return editor_; }
  ChannelWindow* ChannelWin(int channel) const;

 private:
  // A channel window as the settings describe it, placed directly behind the control window.
  ChannelWindow* CreateChannelWindow(int channel);

  ProgramState& state_;
  Prompts* prompts_;
  QtWindowSystem windows_;
  QPointer<ControlWindow> control_;
  QPointer<EditorWindow> editor_;
  std::array<QPointer<ChannelWindow>, 5> channels_;
  int sessionsLeft_ = 0;
  ChannelContext* channelContext_ = nullptr;
};

}  // namespace qvrx
