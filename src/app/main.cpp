// Quorvex/2: start-up, run and shutdown of the program.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/ProgramFrame.h"
#include "app/ProgramState.h"
#include "app/ui/ControlWindow.h"
#include "app/ui/EditorWindow.h"
#include "app/ui/QtFrameHost.h"
#include "app/ui/QtPrompts.h"
#include "app/ui/QtWindowSystem.h"
#include "app/ui/UiText.h"
#include "control/ui/ControlCommands.h"
#include "session/Fetch.h"
#include "session/SessionBuffers.h"
#include "session/ui/ChannelWindow.h"
#include "app/ui/SignalBridge.h"
#include "control/SettingsStore.h"
#include "hostlink/Port.h"
#include "hostlink/TncInit.h"
#include "hostlink/V24Thread.h"
#include "hostlink/ui/QtLinkEvents.h"
#include "hostlink/ui/TncInitUi.h"
#include "platform/ComNames.h"
#include "platform/Tones.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: quorvex [OPTION]...\n"
      "Quorvex/2, a packet-radio terminal for a TNC in WA8DED host mode.\n"
      "It works in the current directory: QVRX.INI, TNC.INI, TNC.EXI and the other data files\n"
      "are read and written there.\n\n"
      "  --com1 DEVICE .. --com4 DEVICE  the device that stands for COM1 .. COM4: a tty\n"
      "                                  (/dev/ttyUSB0, /dev/serial/by-id/...) or tcp:HOST:PORT\n"
      "  --help                          show this help and exit\n"
      "  --version                       show the version and exit\n\n"
      "The environment variables QVRX_COM1 .. QVRX_COM4 do the same as --com1 .. --com4;\n"
      "an option wins. Without either, COM1 .. COM4 are /dev/ttyS0 .. /dev/ttyS3.\n");
}

}  // namespace

int main(int argc, char** argv) {
  qvrx::ComNames names;
  names.ApplyEnvironment();
  // ParseComOption moves i past what it took itself; every other argument is one step.
  for (int i = 1; i < argc;) {
    std::string error;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quorvex/2 %s\n", QVRX_VERSION);
      return 0;
    }
    if (qvrx::ParseComOption(i, argc, argv, names, error)) {
      if (!error.empty()) {
        std::fprintf(stderr, "quorvex: %s\n", error.c_str());
        return 1;
      }
      continue;
    }
    // Qt's own options (-platform, -display, ...) are left to QApplication.
    if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "quorvex: unknown option %s (see --help)\n", argv[i]);
      return 1;
    }
    ++i;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvex/2");
  QApplication::setDesktopFileName("de.quorvex.Quorvex");

  qvrx::ProgramState state;
  qvrx::QtPrompts prompts(nullptr, &state.settings);
  prompts.SetComDevices({names.Device(1), names.Device(2), names.Device(3), names.Device(4)});
  qvrx::QtFrameHost host(state);
  qvrx::Port port(state, names);
  std::unique_ptr<qvrx::Tones> tones = qvrx::MakeAlsaTones();
  // Declared before the frame, so it outlives the worker that calls it.
  qvrx::QtLinkEvents linkEvents;
  qvrx::TncInit tncInit(state, *tones, prompts);
  qvrx::TncInitUi tncInitUi(state, tncInit, linkEvents);
  qvrx::ControlCommands commands(state, prompts, host, port, tncInit, tncInitUi, *tones);
  linkEvents.onCommand = [&](int command) {
    if (!tncInitUi.HandleCommand(command)) commands.Dispatch(command);
  };
  linkEvents.onQrvMatch = [&](int entry) {
    if (auto* monitor = host.ChannelWin(0); monitor && entry >= 1 && entry <= 5) {
      monitor->setWindowTitle("QRV-Monitor: " +
                              QString::fromUtf8(state.settings.QrvCall[entry - 1].c_str()));
    }
  };
  qvrx::ProgramFrame frame(state, prompts, host, port,
                           [&] { qvrx::V24thread(state, port, *tones, linkEvents); });

  // The channel windows' link to the rest of the program.
  qvrx::ChannelContext channelContext{state, *tones, prompts, &host.Windows(), {}, {}};
  channelContext.fetch.writeLog = [&](int ch, std::string_view text) {
    qvrx::WriteReceivedToLog(state, ch, text);
  };
  channelContext.commands.postToControl = [&](int command) {
    QMetaObject::invokeMethod(
        &commands, [&commands, command] { commands.Dispatch(command); }, Qt::QueuedConnection);
  };
  channelContext.commands.attachStatusLine = [&](int ch) {
    if (auto* w = host.ChannelWin(ch)) w->ShowStatusLine(true);
    commands.Links().ShowLinkStatus(ch);
  };
  host.SetChannelContext(&channelContext);
  host.onChannelCreated = [&](int ch) { qvrx::RestoreBuffer(state, prompts, ch); };
  host.onControlCreated = [&] {
    prompts.SetParent(host.Control());
    commands.Install(qvrx::ChannelWindowHooks{
        .fetchText =
            [&](int ch) {
              if (auto* w = host.ChannelWin(ch)) w->FetchText();
            },
        .showStatusLine =
            [&](int ch, const std::string& text) {
              if (auto* w = host.ChannelWin(ch)) w->SetStatusLine(qvrx::FromCp850(text));
            },
        .detachStatusLines =
            [&] {
              for (int ch = 1; ch <= 4; ++ch) {
                if (auto* w = host.ChannelWin(ch)) {
                  w->ShowStatusLine(false);
                  qvrx::RelayoutFrame(w);
                }
              }
            },
        .postCommand =
            [&](int ch, int command) {
              if (auto* w = host.ChannelWin(ch)) {
                QMetaObject::invokeMethod(
                    w, [w, command] { w->RunCommand(command); }, Qt::QueuedConnection);
              }
            }});
  };
  host.onMenuStates = [&] { commands.RefreshMenuStates(); };
  host.onStartTncInitialisation = [&] {
    tncInitUi.SetOwner(host.Control());
    tncInitUi.Initialize_TNC(qvrx::kInitModeHostModeOn);
  };

  // Closing the control window runs the exit sequence. A signal while start-up still asks
  // (first-run dialogs) ends the program without keeping incomplete settings; afterwards it runs
  // the exit with the exit dialog's defaults.
  bool started = false;
  host.onExitRequest = [&] { commands.RequestExit(false, false); };
  qvrx::SignalBridge signalBridge([&] {
    if (started) {
      commands.RequestExit(false, true);
    } else {
      host.ConfirmExit();
    }
  });

  if (!frame.Startup()) {
    std::fprintf(stderr, "quorvex: %s\n", state.status.Text().c_str());
    return 1;
  }
  started = true;
  frame.Run();
  return frame.Shutdown();
}
