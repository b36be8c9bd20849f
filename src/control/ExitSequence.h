// The exit sequence of the control window (close or quit): the editor's save question, the
// question about running file sends, the exit dialog, and then the farewell notice, the TNC
// reset with TNC.EXI, saving the settings and the session buffers, the wait for the TNC and
// the end of the main loop. What needs a window goes through ExitWindows.
//
//   ExitSequence exit(state, prompts, windows, tncInit, dialogs);
//   if (exit.Run(ExitMessage::Close) == ExitResult::Confirmed) /* end the main loop */;
#pragma once

#include "control/SettingsStore.h"
#include "core/Texts.h"

namespace qvrx {

class Prompts;
class TncInit;
class WindowSystem;
struct ProgramState;

// The three boxes of the exit dialog at its last confirmation.
struct ExitChoices {
  int ExitSaveSettings = 0;
  int ExitSaveBuffers = 0;
  int ExitResetTnc = 0;
  bool operator==(const ExitChoices&) const = default;
};

enum class ExitMessage { Close, Quit };

enum class ExitResult {
  // The editor question or the send question stopped it: only the default processing, the
  // program keeps running (KeepRunning is still set).
  KeepRunning,
  // The exit dialog was cancelled: back without the default processing.
  Cancelled,
  // The exit went through: KeepRunning is false and the main loop ends.
  Confirmed,
};

inline constexpr const char* kSendRunningText =
    "Achtung: Es ist momentan ein Filetransfer aktiv !\n\nWenn Sie Quorvex/2 jetzt beenden, "
    "kann der Transfer nicht erfolgreich abgeschlossen werden.\n\nWollen Sie das Programm "
    "trotzdem beenden ?\n\n";
inline constexpr const char* kFarewell = "Und tschüss ...";

// What the exit needs of the windows and dialogs. The program implements it once
// (StationDialogs); a test hands in a recording fake.
class ExitWindows {
 public:
  virtual ~ExitWindows() = default;
  // AskSaveEditor: 1 = go on, 0 = stop. Without an editor there is nothing to lose (1).
  virtual int AskSaveEditor() = 0;
  // Marks the ASCII sends of channels 1..4 as aborted (their SendAbort).
  virtual void AbortSends() = 0;
  // Exit dialog 607. `tncSynced` enables "~TNC zurücksetzen"; on "~Beenden" the three check
  // states go into `choices` and the result is true; cancelled: false.
  virtual bool AskExit(bool tncSynced, ExitChoices& choices) = 0;
  // Wait dialog 621: returns when the TNC has left host mode or the wait ran out.
  virtual void WaitForTncReset() = 0;
  // For a quit message: post the quit to the control window again.
  virtual void PostQuit() = 0;
};

class ExitSequence {
 public:
  // The settings are saved with `ext`.
  ExitSequence(ProgramState& state, Prompts& prompts, WindowSystem& windows, TncInit& tnc,
               ExitWindows& dialogs, ExtSettingsRef ext = {});

  // Runs the sequence for a close or quit message. Once confirmed, later calls only answer
  // Confirmed; a call while the sequence is running (a close during one of its dialogs) does
  // nothing and answers KeepRunning.
  ExitResult Run(ExitMessage message);

  const ExitChoices& Choices() const { return choices_; }
  bool Running() const { return running_; }

 private:
  ExitResult Steps(ExitMessage message);

  ProgramState& state_;
  Prompts& prompts_;
  WindowSystem& windows_;
  TncInit& tnc_;
  ExitWindows& dialogs_;
  ExtSettingsRef ext_;
  ExitChoices choices_;
  bool running_ = false;
  bool confirmed_ = false;
};

}  // namespace qvrx
