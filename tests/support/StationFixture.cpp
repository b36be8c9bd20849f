/*
 * Sets up and takes down the whole program around a simulated TNC. A test starts the simulator,
 * writes settings that put COM2 on its device, makes the station and runs it. `shutDown_` notes
 * that a test ran the shutdown itself, so that the teardown does not run it a second time.
 */
#include "support/StationFixture.h"

#include <filesystem>

#include "app/ui/Station.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "session/ui/ChannelWindow.h"
#include "support/GuiTestSupport.h"
#include "support/ShortTimeoutLine.h"

namespace qvrx::test {

StationFixture::StationFixture() {
  EnsureApp();
  // The target is a bare file name and lands in the current directory, which the member `dir` has
  // already switched to the temporary one before this body runs.
  for (const auto& e : std::filesystem::directory_iterator(QVRX_SOURCE_DIR "/data/station"))
    std::filesystem::copy_file(e.path(), e.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

StationFixture::~StationFixture() { ShutdownIfRunning(); }

// Repeated calls are harmless for the station, since the first one resets it. The station is
// destroyed before the simulator stops, so the program does not outlive the TNC it talks to.
void StationFixture::ShutdownIfRunning() {
  if (station && !shutDown_) {
    station->host.ConfirmExit();
    station->RunAndShutdown();
  }
  station.reset();
  sim.Stop();
}

bool StationFixture::StartSimulator() {
  std::string error;
  if (!sim.StartPty(&error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

bool StationFixture::WriteStationSettings(const std::string& device,
                                          const std::function<void(Settings&)>& adjust) {
  names.Set(2, device);
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  s.PortButton = 510;  // COM2
  // Runs last, so a test can override the values set above.
  if (adjust) adjust(s);
  return WriteSettingsFile(kSettingsFile, s, nullptr);
}

// The time-outs can be shortened only once the station exists, because the port belongs to it, and
// must be before the port opens its device.
void StationFixture::MakeStation() {
  station = std::make_unique<Station>(names, prompts, tones, nullptr, sleeper);
  UseShortTimeouts(station->port);
}

int StationFixture::RunAndShutdown() {
  shutDown_ = true;
  return station->RunAndShutdown();
}

std::string StationFixture::ViewText(int ch) const {
  return station->host.ChannelWin(ch)->View().Text();
}

}  // namespace qvrx::test
