// Quorvex/2: start-up, run and shutdown of the program.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/ui/QtPrompts.h"
#include "app/ui/SignalBridge.h"
#include "app/ui/Station.h"
#include "core/ui/PaintThreads.h"
#include "core/ui/QtGerman.h"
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
      "                                  (/dev/ttyUSB0, /dev/serial/by-id/...), tcp:HOST:PORT, or\n"
      "                                  agw:HOST:PORT[:RADIOPORT] for a soundcard modem such as\n"
      "                                  Dire Wolf (AGW port 0 unless RADIOPORT says otherwise)\n"
      "  --help                          show this help and exit\n"
      "  --version                       show the version and exit\n\n"
      "The environment variables QVRX_COM1 .. QVRX_COM4 do the same as --com1 .. --com4;\n"
      "an option wins over both and over the device picked in the port dialog (kept in\n"
      "QVRX.EXT). Without any of them, COM1 .. COM4 are /dev/ttyS0 .. /dev/ttyS3.\n");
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
  qvrx::LoadQtGerman(app);
  qvrx::UseOnePaintHelperThread();

  std::unique_ptr<qvrx::Tones> tones = qvrx::MakeAlsaTones();
  qvrx::QtPrompts prompts;
  prompts.SetComNames(&names);
  qvrx::Station station(names, prompts, *tones,
                        [&](QWidget* parent) { prompts.SetParent(parent); });
  prompts.SetSettings(&station.state.settings);
  qvrx::SignalBridge signalBridge([&] { station.EndOnSignal(); });

  if (!station.Startup()) {
    std::fprintf(stderr, "quorvex: %s\n", station.state.status.Text().c_str());
    return 1;
  }
  return station.RunAndShutdown();
}
