// The whole program wired together: the shared state, the windows, the serial worker, the
// TNC initialisation and the control window's commands. main() runs one; tests run one with
// scripted prompts and recorded tones against the TNC simulator.
#pragma once

#include <memory>

#include "app/ProgramFrame.h"
#include "app/ui/QtFrameHost.h"
#include "app/ui/StationDialogs.h"
#include "app/ui/StationWindows.h"
#include "control/ExtSettings.h"
#include "control/ui/ControlCommands.h"
#include "core/ProgramState.h"
#include "core/UnattendedPrompts.h"
#include "files/AdifLog.h"
#include "hostlink/Port.h"
#include "hostlink/TncInit.h"
#include "hostlink/ui/QtLinkEvents.h"
#include "hostlink/ui/TncInitUi.h"
#include "platform/ComNames.h"
#include "platform/Sleeper.h"
#include "platform/Tones.h"
#include "session/RemoteCommands.h"
#include "session/ui/ChannelWindow.h"

namespace qvrx {

class Prompts;

class Station {
 public:
  // `userPrompts`, `tones` and `sleeper` belong to the caller and outlive the station; the
  // port, the serial worker and the shutdown take their fixed pauses from `sleeper`.
  // `names` takes the devices kept in QVRX.EXT at start-up and the port dialog's picks.
  Station(ComNames& names, Prompts& userPrompts, Tones& tones,
          std::function<void(QWidget*)> setPromptsParent = {}, Sleeper& sleeper = RealSleeper());
  ~Station();

  // Start-up; false when it failed (exit code 1).
  bool Startup();
  // The main loop until the exit is confirmed, then the shutdown; returns the exit code.
  int RunAndShutdown();
  // A signal: during start-up the program ends at once, afterwards through the exit sequence
  // with the exit dialog's defaults. From then on no box waits for an answer (nobody may be
  // there to give it): their texts go to the status line and to standard error.
  void EndOnSignal();

  ProgramState state;
  ExtSettings ext;            // QVRX.EXT, read and written with QVRX.INI
  UnattendedPrompts prompts;  // every part of the program asks through these
  QtFrameHost host;
  Port port;
  QtLinkEvents linkEvents;  // outlives the worker that calls it
  TncInit tncInit;
  TncInitUi tncInitUi;
  // The one implementation of what the control window's commands, the exit sequence, the poll
  // clock and the link status need of the windows and dialogs.
  StationDialogs dialogs{*this};
  StationWindows windows{*this};
  // Remote commands: recognised in the drain, answered once the fetch has released the ring.
  RemoteCommands remote{state, windows};
  ControlCommands commands;
  ChannelContext channelContext;
  ProgramFrame frame;
  AdifLog adif{state};  // QVRX.ADI, a record for each link

 private:
  // The windows' and dialogs' implementations reach the whole station.
  friend class StationDialogs;
  friend class StationWindows;

  void Wire(std::function<void(QWidget*)> setPromptsParent);

  Prompts& prompts_;
  Tones& tones_;
  bool started_ = false;
};

}  // namespace qvrx
