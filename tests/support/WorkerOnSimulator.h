// The real serial worker against the TNC simulator on a pseudo-terminal, synchronised and ready:
// the start and the end that the integration tests share. A fixture derives from it, so the
// pieces keep their names (state, sim, port, ...).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "platform/Sleeper.h"
#include "platform/Tones.h"
#include "session/Fetch.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/WaitFor.h"
#include "tncsim/Simulator.h"

namespace qvrx::test {

// What the worker needs of the state before it starts: COM2, and an initialisation dialog
// that is up and ready.
inline void PrepareForWorker(ProgramState& state) {
  state.settings.PortButton = 510;
  state.InitDlgReady = true;
  state.InitDlgShowing = true;
}

// Queues a synchronisation of `kind` (kKindHostModeOn, kKindResync, ...) for the running worker
// and waits for its end; true when the TNC answered and the link is up.
inline bool Synchronise(ProgramState& state, const RecordingLinkEvents& events, int kind) {
  using namespace std::chrono_literals;
  const auto ends = [&] { return events.Count("InitProgress 4") + events.Count("InitProgress 6"); };
  const std::size_t done = ends();
  TxFrame f;
  f.Kind = static_cast<std::uint8_t>(kind);
  if (!state.TxQueue.TryStore(f)) return false;
  if (!WaitFor([&] { return ends() > done; }, 30s)) return false;
  return state.TncSynced.load() && state.HostLinkUp && !state.SyncBusy;
}

// The serial worker on its own thread, started on COM2 and ended in order. A fixture that
// builds its own line (tones of its own, a relay, a simulator it restarts) uses it alone.
class WorkerThread {
 public:
  ~WorkerThread() { Stop(); }

  // Opens COM2 on `device` and runs the worker on it; false with the reason in `error`.
  bool Start(ProgramState& state, ComNames& names, Port& port, const std::string& device,
             Tones& tones, LinkEvents& events, Sleeper& sleeper, std::string& error) {
    names.Set(2, device);
    if (port.Open(nullptr) != 1) {
      error = "port: " + state.status.Text();
      return false;
    }
    state_ = &state;
    state.LinkRunning = true;
    thread_ = std::thread(V24thread, std::ref(state), std::ref(port), std::ref(tones),
                          std::ref(events), std::ref(sleeper));
    return true;
  }

  // Tells a running worker to end: a synchronisation still looking for the TNC is aborted, and
  // an idle worker, which waits on the queue, is woken.
  void RequestStop() {
    if (!thread_.joinable()) return;
    state_->InitAbort = true;
    state_->LinkRunning = false;
    state_->TxQueue.StopConsumer();
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  void Stop() {
    RequestStop();
    Join();
  }
  bool Running() const { return thread_.joinable(); }

 private:
  ProgramState* state_ = nullptr;
  std::thread thread_;
};

class WorkerOnSimulator {
 public:
  ~WorkerOnSimulator() { StopWorker(); }

  // Starts the simulator as COM2, opens the port, starts the worker and switches the TNC into
  // host mode; false with the reason in `error` when a step fails.
  bool StartWorker(std::string& error) {
    PrepareForWorker(state);
    if (!sim.StartPty(&error)) return false;
    if (!worker.Start(state, names, port, sim.SlavePath(), tones, events, RealSleeper(), error))
      return false;
    TxFrame f;
    f.Kind = kKindHostModeOn;
    if (!state.TxQueue.TryStore(f)) {
      error = "queue full";
      return false;
    }
    if (!WaitFor([&] { return state.TncSynced.load() && !state.SyncBusy; },
                 std::chrono::seconds(20))) {
      error = "no sync: " + state.status.Text();
      return false;
    }
    return true;
  }

  // Ends the worker, closes the port and stops the simulator; safe to call twice.
  void StopWorker() {
    worker.Stop();
    port.Close();
    sim.Stop();
  }

  tncsim::Simulator sim;
  ProgramState state;
  ComNames names;
  Port port{state, names};
  RecordingTones tones;
  RecordingLinkEvents events;
  WorkerThread worker;
};

// A channel window that is always shown, for the real fetch.
class ShownFrame : public FetchFrame {
 public:
  bool FrameVisible() const override { return true; }
  void PopUpWindow() override {}
};

}  // namespace qvrx::test
