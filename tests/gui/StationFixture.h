// The whole program against the TNC simulator, as the end-to-end GUI tests start it: the files
// of data/station in a fresh directory, QVRX.INI for DL1ABC on COM2, the simulator on a pty,
// and a shutdown in order when a test ends early, so that the worker never outlives the state
// it works on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/ui/Station.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "core/ProgramState.h"
#include "platform/ComNames.h"
#include "session/ui/ChannelWindow.h"
#include "support/FastSleeper.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ShortTimeoutLine.h"
#include "support/TempDir.h"
#include "tncsim/Simulator.h"

namespace qvrx::test {

class StationFixture : public ::testing::Test {
 protected:
  StationFixture() {
    EnsureApp();
    for (const auto& e : std::filesystem::directory_iterator(QVRX_SOURCE_DIR "/data/station"))
      std::filesystem::copy_file(e.path(), e.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  ~StationFixture() override { ShutdownIfRunning(); }

  // Takes a program that a test left running down in order and stops the simulator. A fixture
  // whose own members the program's callbacks reach calls it from its destructor.
  void ShutdownIfRunning() {
    if (station && !shutDown_) {
      station->host.ConfirmExit();
      station->RunAndShutdown();
    }
    station.reset();
    sim.Stop();
  }

  // Starts the simulator on a pty; false, and the test fails, when it cannot.
  bool StartSimulator() {
    std::string error;
    if (!sim.StartPty(&error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }

  // QVRX.INI with the defaults, MYCALL DL1ABC and COM2 on `device`, changed by `adjust`.
  bool WriteStationSettings(const std::string& device,
                            const std::function<void(Settings&)>& adjust = nullptr) {
    names.Set(2, device);
    Settings s;
    SetDefaults(s, 1024, 768);
    s.MyCall = "DL1ABC";
    s.PortButton = 510;  // COM2
    if (adjust) adjust(s);
    return WriteSettingsFile(kSettingsFile, s, nullptr);
  }

  // The program on the settings written, its line's time-outs shortened; not started yet.
  void MakeStation() {
    station = std::make_unique<Station>(names, prompts, tones, nullptr, sleeper);
    UseShortTimeouts(station->port);
  }

  int RunAndShutdown() {
    shutDown_ = true;
    return station->RunAndShutdown();
  }

  std::string ViewText(int ch) const { return station->host.ChannelWin(ch)->View().Text(); }

  ScopedTempDir dir;
  tncsim::Simulator sim;
  ComNames names;
  ScriptedPrompts prompts;
  RecordingTones tones;
  // The worker's and the shutdown's pauses run ten times faster.
  FastSleeper sleeper{10};
  std::unique_ptr<Station> station;

 private:
  bool shutDown_ = false;
};

}  // namespace qvrx::test
