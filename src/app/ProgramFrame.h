// The program frame: start-up in its fixed order, the run, and the shutdown in its fixed order.
// The windows are reached through FrameHost (the Qt side, or a recording double in tests).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "control/SettingsStore.h"
#include "core/Texts.h"
#include "platform/Sleeper.h"

namespace qvrx {

class Port;
class Prompts;
class SuspendedThread;
class WindowSystem;
struct ProgramState;
struct Settings;

class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual bool InitWindowSystem() = 0;
  virtual bool CreateControlWindow() = 0;  // visible, titled "Quorvex/2 - Steuerfenster"
  virtual void CreateEditorWindow() = 0;   // minimised, "Edit-Window"
  virtual WindowSystem& Windows() = 0;
  // The monitor and the sessions; each sets its alive flag once its windows exist.
  virtual bool CreateMonitorWindow() = 0;
  virtual bool CreateSessionWindows() = 0;
  // Full TNC initialisation (mode 3) with its dialog, after the port opened.
  virtual void StartTncInitialisation() = 0;
  virtual void ShowCurrentChannel(int channel) = 0;
  virtual void SetMenuBarStates() = 0;
  virtual void RunMessageLoop() = 0;  // until the exit was confirmed and the quit arrived
  // Closes the monitor and the sessions; their alive flags drop when their windows are gone.
  virtual void CloseChannelWindows() = 0;
  virtual void DestroyControlWindow() = 0;
  // Called at each 100 ms step of the shutdown wait, so that windows can finish closing.
  virtual void ProcessPendingEvents() {}
};

// Chooses the window that gets the focus at start: the lowest-numbered visible session, else
// the monitor.
int ChooseCurrentChannel(const Settings& settings);

class ProgramFrame {
 public:
  using WorkerEntry = std::function<void()>;

  // The steps of the shutdown wait go to `sleeper`; the settings are loaded with `ext`.
  ProgramFrame(ProgramState& state, Prompts& prompts, FrameHost& host, Port& port,
               WorkerEntry worker, Sleeper& sleeper = RealSleeper(), ExtSettingsRef ext = {});
  ~ProgramFrame();

  // Start-up up to the message loop; false (exit code 1) when it could not go on.
  bool Startup();
  void Run();
  // Returns the exit code of a normal shutdown (0). The serial worker has ended when it
  // returns: a worker that is slow to end is reported after the wait and then waited for.
  int Shutdown();
  // Resumes the serial worker once (start-up, or the first successful port reset).
  void ResumeWorker();

  // For tests: how long the shutdown waits for the threads (50 steps of 100 ms).
  void SetShutdownWait(int steps, int stepMs) {
    waitSteps_ = steps;
    waitStepMs_ = stepMs;
  }
  SuspendedThread* Worker() { return worker_.get(); }

 private:
  // Ends the worker's run: LinkRunning drops, the abort is raised, the queue wakes it.
  void StopWorker();

  ProgramState& state_;
  Prompts& prompts_;
  FrameHost& host_;
  Port& port_;
  ExtSettingsRef ext_;
  WorkerEntry workerEntry_;
  Sleeper& sleeper_;
  std::unique_ptr<SuspendedThread> worker_;
  int waitSteps_ = 50;
  int waitStepMs_ = 100;
};

inline constexpr std::size_t kV24StackSize = 38192;

}  // namespace qvrx
