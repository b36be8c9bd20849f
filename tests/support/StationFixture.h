// The whole program against the TNC simulator, as the end-to-end GUI tests start it: the files
// of data/station in a fresh directory, QVRX.INI for DL1ABC on COM2, the simulator on a pty,
// and a shutdown in order when a test ends early, so that the worker never outlives the state
// it works on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Settings.h"
#include "platform/ComNames.h"
#include "support/FastSleeper.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "tncsim/Simulator.h"

namespace qvrx {
class Station;
}

namespace qvrx::test {

// Only declarations here: a test that reaches into the program includes app/ui/Station.h
// itself, and the fixture's code is compiled once, in StationFixture.cpp.
class StationFixture : public ::testing::Test {
 protected:
  StationFixture();
  ~StationFixture() override;

  // Takes a program that a test left running down in order and stops the simulator. A fixture
  // whose own members the program's callbacks reach calls it from its destructor.
  void ShutdownIfRunning();

  // Starts the simulator on a pty; false, and the test fails, when it cannot.
  bool StartSimulator();

  // QVRX.INI with the defaults, MYCALL DL1ABC and COM2 on `device`, changed by `adjust`.
  bool WriteStationSettings(const std::string& device,
                            const std::function<void(Settings&)>& adjust = nullptr);

  // The program on the settings written, its line's time-outs shortened; not started yet.
  void MakeStation();

  int RunAndShutdown();

  std::string ViewText(int ch) const;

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
