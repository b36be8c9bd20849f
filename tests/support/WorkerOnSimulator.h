// The real serial worker against the TNC simulator on a pseudo-terminal, synchronised and ready:
// the start and the end that the integration tests share. A fixture derives from it, so the
// pieces keep their names (state, sim, port, ...).
#pragma once

#include <string>
#include <thread>

#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "session/Fetch.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/WaitFor.h"
#include "tncsim/Simulator.h"

namespace qvrx::test {

class WorkerOnSimulator {
 public:
  ~WorkerOnSimulator() { StopWorker(); }

  // Starts the simulator as COM2, opens the port, starts the worker and switches the TNC into
  // host mode; false with the reason in `error` when a step fails.
  bool StartWorker(std::string& error) {
    state.settings.PortButton = 510;
    state.InitDlgReady = 1;
    state.InitDlgShowing = 1;
    if (!sim.StartPty(&error)) return false;
    names.Set(2, sim.SlavePath());
    if (port.Open(nullptr) != 1) {
      error = "port: " + state.status.Text();
      return false;
    }
    state.LinkRunning = 1;
    worker = std::thread([this] { V24thread(state, port, tones, events); });
    TxFrame f;
    f.Kind = kKindHostModeOn;
    if (!state.TxQueue.TryStore(f)) {
      error = "queue full";
      return false;
    }
    if (!WaitFor([&] { return state.TncSynced == 1 && state.SyncBusy == 0; },
                 std::chrono::seconds(20))) {
      error = "no sync: " + state.status.Text();
      return false;
    }
    return true;
  }

  // Ends the worker (an idle one waits on the queue until its consumer is stopped), closes the
  // port and stops the simulator; safe to call twice.
  void StopWorker() {
    if (worker.joinable()) {
      state.InitAbort = 1;
      state.LinkRunning = 0;
      state.TxQueue.StopConsumer();
      worker.join();
    }
    port.Close();
    sim.Stop();
  }

  tncsim::Simulator sim;
  ProgramState state;
  ComNames names;
  Port port{state, names};
  RecordingTones tones;
  RecordingLinkEvents events;
  std::thread worker;
};

// A channel window that is always shown, for the real fetch.
class ShownFrame : public FetchFrame {
 public:
  bool FrameVisible() const override { return true; }
  void PopUpWindow() override {}
};

}  // namespace qvrx::test
