#include "app/ui/Station.h"

#include <QMetaObject>

#include "app/ui/ControlWindow.h"
#include "app/ui/QtWindowSystem.h"
#include "control/SettingsStore.h"
#include "control/ui/PollTimingDialog.h"
#include "core/Print.h"
#include "core/Prompts.h"
#include "core/Sounds.h"
#include "core/ui/Fonts.h"
#include "core/ui/UiText.h"
#include "files/EditorCommands.h"
#include "files/Logbook.h"
#include "files/ui/CallsignListDialog.h"
#include "files/ui/ConnectListDialog.h"
#include "files/ui/ConnectTextDialog.h"
#include "files/ui/EditorWindow.h"
#include "files/ui/LogExtractDialog.h"
#include "hostlink/HostLink.h"
#include "hostlink/V24Thread.h"
#include "session/Fetch.h"
#include "session/Logfile.h"
#include "session/RemoteCommands.h"
#include "session/SessionBuffers.h"
#include "session/ui/BellDialog.h"
#include "session/ui/ChannelInfoDialog.h"

namespace qvrx {

Station::Station(ComNames& names, Prompts& userPrompts, Tones& tones,
                 std::function<void(QWidget*)> setPromptsParent, Sleeper& sleeper)
    : prompts(userPrompts, state.status),
      host(state, &prompts),
      port(state, names, sleeper),
      tncInit(state, tones, prompts),
      tncInitUi(state, tncInit, linkEvents),
      commands(state, prompts, host, port, tncInit, tncInitUi, tones, {&ext, &names}),
      channelContext{state, tones, prompts, &host.Windows(), {}, {}},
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

  // The channel windows' link to the rest of the program.
  // The received text goes to the channel's open logfile, flushed at every fetch.
  channelContext.fetch.writeLog = [this](int ch, std::string_view text) {
    WriteReceivedToLog(state, ch, text);
  };
  // Remote commands: recognised in the drain, answered once the fetch has released the ring.
  auto remote = std::make_shared<RemoteCommands>(
      state, RemoteSenders{.sendHostData =
                               [this](int ch, std::string_view text, int echo) {
                                 HostLink(state, tones_).SendHostData(ch, text, echo);
                               },
                           .sendHostCmd =
                               [this](int ch, std::string_view command, int echo) {
                                 HostLink(state, tones_).SendHostCmd(ch, command, echo);
                               },
                           .startAsciiSend =
                               [this](const std::string& name, int ch, int quiet) {
                                 return commands.Ascii().StartAsciiSend(name, ch, quiet);
                               },
                           .ring = [this] { PlayRing(tones_); }});
  channelContext.fetch.remoteCommand = [remote](int ch, std::string_view line) {
    remote->RemoteCommand(ch, line);
  };
  channelContext.fetch.afterDrain = [remote](int ch) { remote->RunQueued(ch); };
  channelContext.commands.postToControl = [this](int command) {
    QMetaObject::invokeMethod(
        &commands, [this, command] { commands.Dispatch(command); }, Qt::QueuedConnection);
  };
  // "Block drucken" to LPT1..LPT3 or PRN goes to the system's default print queue.
  channelContext.commands.printText = [this](const std::string& device, const std::string& text) {
    PrintText(prompts_, PrintQueue(), device, text);
  };
  channelContext.commands.sounds = [this](int ch) {
    OpenBellDialog(state, tones_, ch, host.ChannelWin(ch));
  };
  channelContext.commands.channelInfo = [this](int ch) {
    OpenChannelInfoDialog(state, ch, host.ChannelWin(ch));
  };
  channelContext.commands.attachStatusLine = [this](int ch) {
    if (auto* w = host.ChannelWin(ch)) w->ShowStatusLine(true);
    commands.Links().ShowLinkStatus(ch);
  };
  channelContext.commands.textFont = [this](int ch) {
    if (auto* w = host.ChannelWin(ch)) TextFontCommand(state.session, w->View(), w);
  };
  channelContext.commands.sendAsciiFile = [this](int ch, const std::string& file) {
    state.channels[ch].SendName = file;
    commands.RunAsciiSendDialog(ch);
  };
  channelContext.commands.changeSendParameters = [this](int ch) {
    commands.RunAsciiParameterDialog(ch);
  };
  // 198: the connect list, modal over the session window.
  channelContext.commands.connectList = [this](int ch, std::string& command, int& echo) {
    return RunConnectList(state, ch, command, echo, host.ChannelWin(ch));
  };
  host.SetChannelContext(&channelContext);
  host.onChannelCreated = [this](int ch) { RestoreBuffer(state, prompts_, ch); };
  host.onControlCreated = [this, setPromptsParent] {
    if (setPromptsParent) setPromptsParent(host.Control());
    commands.Install(ChannelWindowHooks{.fetchText =
                                            [this](int ch) {
                                              if (auto* w = host.ChannelWin(ch)) w->FetchText();
                                            },
                                        .showStatusLine =
                                            [this](int ch, const std::string& text) {
                                              if (auto* w = host.ChannelWin(ch))
                                                w->SetStatusLine(FromCp850(text));
                                            },
                                        .detachStatusLines =
                                            [this] {
                                              for (int ch = 1; ch <= 4; ++ch) {
                                                if (auto* w = host.ChannelWin(ch)) {
                                                  w->ShowStatusLine(false);
                                                  RelayoutFrame(w);
                                                }
                                              }
                                            },
                                        .postCommand =
                                            [this](int ch, int command) {
                                              if (auto* w = host.ChannelWin(ch)) {
                                                QMetaObject::invokeMethod(
                                                    w, [w, command] { w->RunCommand(command); },
                                                    Qt::QueuedConnection);
                                              }
                                            }});
    if (ControlWindow* control = host.Control()) {
      control->onCommand = [this](int cmd) { commands.Dispatch(cmd); };
      control->onTick = [this] { commands.Clock().PollClockTick(); };
      // The timer sleeps until the clock's next tick with work; the worker wakes it.
      control->DriveClock(commands.Clock());
      linkEvents.onWakeClock = [this] {
        if (ControlWindow* c = host.Control()) c->WakeClock();
      };
    }
    // Each connect-status message goes to the logbook and to the ADIF logbook's links.
    commands.Clock().Hooks().logConnect =
        [this, logbook = LogConnectHook(state, prompts_, commands.Clock().Hooks().post)](
            int ch, const std::string& text) {
          logbook(ch, text);
          adif.ConnectStatus(ch, text, state.settings.MyCall, state.QrgText.Get());
        };
    commands.Hooks().callsignList = [this] { RunCallsignList(prompts_, host.Control()); };
    commands.Hooks().logExtract = [this] { RunLogExtract(state, prompts_, host.Control()); };
    commands.Hooks().connectText = [this] {
      ConnectTextDialog dialog(state, prompts_, host.Control());
      dialog.exec();
    };
    // A station connected to us: the connect text goes out as a quiet ASCII send.
    commands.Links().Hooks().startConnectText = [this](int ch) {
      commands.Ascii().StartAsciiSend(state.settings.ConnectTextFile, ch, 1);
    };
    // The editor: "Editorfile ~laden" (no save question), the save question of the exit and
    // the title refresh once a second.
    commands.Hooks().loadEditorFile = [this] {
      if (EditorWindow* e = host.Editor(); e && e->Logic())
        LoadEditorFileCommand(*e->Logic(), false);
    };
    if (ExitSequence* exit = commands.Exit()) {
      exit->Hooks().askSaveEditor = [this] {
        EditorWindow* e = host.Editor();
        return e ? e->AskSaveEditor() : 1;
      };
    }
    // The program status shows the editor's file once one was loaded or started.
    commands.editorStatus = [this] {
      EditorStatus status;
      if (EditorWindow* e = host.Editor(); e && e->Logic()) {
        if (e->Logic()->editFileLoaded) status.fileName = state.EditorFileName;
        status.changed = e->View().Changed();
      }
      return status;
    };
    commands.Clock().Hooks().editorStatus = [this] {
      if (EditorWindow* e = host.Editor()) e->TitleRefresh();
    };
    // Dialog 603 with "Daten sofort nachholen", which lives in QVRX.EXT.
    commands.Hooks().sessionTiming = [this] {
      bool fetchNow = commands.Clock().FetchNow;
      bool extPoll = commands.Clock().ExtendedPoll;
      PollTimingDialog dialog(state.settings, host.Control(), &fetchNow, &extPoll);
      if (dialog.exec() != 1) return;
      commands.Clock().FetchNow = fetchNow;
      StoreFetchNow(ext, fetchNow);
      // Switched on, it is used from the next synchronisation on, which asks the TNC.
      commands.Clock().ExtendedPoll = extPoll;
      state.ExtPollWanted = extPoll;
      StoreExtPoll(ext, extPoll);
    };
  };
  host.onEditorCreated = [this] {
    EditorWindow* e = host.Editor();
    e->Attach(prompts_, &host.Windows());
    EditorHooks& hooks = e->Logic()->hooks;
    hooks.postToControl = channelContext.commands.postToControl;
    // The send dialog 576 and the send, as for a file chosen in a session window.
    hooks.sendFile = [this](int channel, const std::string& path) {
      if (channelContext.commands.sendAsciiFile)
        channelContext.commands.sendAsciiFile(channel, path);
    };
  };
  host.onMenuStates = [this] { commands.RefreshMenuStates(); };
  host.onStartTncInitialisation = [this] {
    tncInitUi.SetOwner(host.Control());
    // QVRX.EXT is read by now: the initialisation asks the TNC for the extended poll.
    commands.Clock().ExtendedPoll = ExtPollOn(ext);
    state.ExtPollWanted = commands.Clock().ExtendedPoll;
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
