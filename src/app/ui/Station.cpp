#include "app/ui/Station.h"

#include <QMetaObject>

#include "app/ui/ControlWindow.h"
#include "control/SettingsStore.h"
#include "core/Prompts.h"
#include "core/Sounds.h"
#include "files/EditorCommands.h"
#include "files/ui/EditorWindow.h"
#include "hostlink/HostLink.h"
#include "hostlink/V24Thread.h"
#include "session/RemoteCommands.h"
#include "session/SessionBuffers.h"

namespace qvrx {

Station::Station(ComNames& names, Prompts& userPrompts, Tones& tones,
                 std::function<void(QWidget*)> setPromptsParent, Sleeper& sleeper)
    : prompts(userPrompts, state.status),
      host(state, &prompts),
      port(state, names, sleeper),
      tncInit(state, tones, prompts),
      tncInitUi(state, tncInit, linkEvents),
      commands(state, prompts, host, port, tncInit, tones,
               ControlWindows{dialogs, windows, dialogs, windows}, {&ext, &names}),
      channelContext{state, tones, prompts, &host.Windows(), dialogs, windows},
      frame(state, prompts, host, port,
            [this, &sleeper] { V24thread(state, port, tones_, linkEvents, sleeper); }, sleeper,
            {&ext, &names}),
      prompts_(prompts),
      tones_(tones) {
  Wire(std::move(setPromptsParent));
}

Station::~Station() {
  // The control window may outlive the clock it drives (commands goes before host).
  if (ControlWindow* control = host.Control()) control->StopTimer();
}

void Station::Wire(std::function<void(QWidget*)> setPromptsParent) {
  linkEvents.onCommand = [this](int command) {
    // Once the exit is confirmed the worker's requests open nothing: a lost sync as the port
    // closes would otherwise start a resynchronisation whose dialog waits for a worker that
    // is ending, and the program would never end.
    if (!state.KeepRunning) return;
    if (!tncInitUi.HandleCommand(command)) commands.Dispatch(command);
  };
  linkEvents.onQrvMatch = [this](int entry) {
    if (auto* monitor = host.ChannelWin(0); monitor && entry >= 1 && entry <= 5) {
      monitor->setWindowTitle("QRV-Monitor: " +
                              QString::fromUtf8(state.settings.QrvCall[entry - 1].c_str()));
    }
  };

  host.SetChannelContext(&channelContext);
  host.onChannelCreated = [this](int ch) { RestoreBuffer(state, prompts_, ch); };
  host.onControlCreated = [this, setPromptsParent] {
    if (setPromptsParent) setPromptsParent(host.Control());
    commands.Install();
    if (ControlWindow* control = host.Control()) {
      control->onCommand = [this](int cmd) { commands.Dispatch(cmd); };
      control->onTick = [this] { commands.Clock().PollClockTick(); };
      // The timer sleeps until the clock's next tick with work; the worker wakes it.
      control->DriveClock(commands.Clock());
      linkEvents.onWakeClock = [this] {
        if (ControlWindow* c = host.Control()) c->WakeClock();
      };
    }
  };
  host.onEditorCreated = [this] {
    EditorWindow* e = host.Editor();
    e->Attach(prompts_, &host.Windows(), dialogs);
  };
  host.onMenuStates = [this] { commands.RefreshMenuStates(); };
  host.onStartTncInitialisation = [this] {
    tncInitUi.SetOwner(host.Control());
    // QVRX.EXT is read by now: the initialisation asks the TNC for the extended poll.
    state.ExtPollWanted = ExtPollOn(ext);
    tncInitUi.Initialize_TNC(kInitModeHostModeOn);
  };
  // Closing the control window runs the exit sequence.
  host.onExitRequest = [this] { commands.RequestExit(false, false); };
}

bool Station::Startup() {
  if (!frame.Startup()) return false;
  commands.Clock().FetchNow = FetchNowOn(ext);
  started_ = true;
  return true;
}

int Station::RunAndShutdown() {
  frame.Run();
  // Links still up at the exit get their records, ended now.
  adif.EndAll();
  return frame.Shutdown();
}

void Station::EndOnSignal() {
  prompts.SetUnattended();
  // A synchronisation still searching for the TNC is aborted, so that the worker ends with the
  // program instead of keeping the shutdown waiting.
  state.InitAbort = true;
  // While start-up still asks (first-run dialogs) the settings are not complete: nothing is
  // kept. Afterwards the exit runs with the exit dialog's defaults.
  if (started_) {
    commands.RequestExit(false, true);
  } else {
    host.ConfirmExit();
  }
}

}  // namespace qvrx
