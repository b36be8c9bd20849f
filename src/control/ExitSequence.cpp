/*
 * Leads the program from a close or quit message to its end, or back to normal running. Run guards
 * against repeated and nested calls, and Steps asks the questions, each of which can still stop
 * the exit. Leaving starts after the last question: the TNC reset is requested first, the saving
 * comes next, and the wait for the TNC comes last.
 */
#include "control/ExitSequence.h"

#include <utility>

#include "control/SettingsStore.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "hostlink/TncInit.h"
#include "session/SessionBuffers.h"

namespace qvrx {

ExitSequence::ExitSequence(ProgramState& state, Prompts& prompts, WindowSystem& windows,
                           TncInit& tnc, ExitWindows& dialogs, ExtSettingsRef ext)
    : state_(state),
      prompts_(prompts),
      windows_(windows),
      tnc_(tnc),
      dialogs_(dialogs),
      ext_(ext) {}

ExitResult ExitSequence::Run(ExitMessage message) {
  if (confirmed_) return ExitResult::Confirmed;
  if (running_) return ExitResult::KeepRunning;
  running_ = true;
  const ExitResult result = Steps(message);
  running_ = false;
  confirmed_ = result == ExitResult::Confirmed;
  return result;
}

ExitResult ExitSequence::Steps(ExitMessage message) {
  // 1. Unsaved editor text.
  if (dialogs_.AskSaveEditor() != 1) return ExitResult::KeepRunning;

  // 2. A file send would be cut off.
  bool sendRuns = false;
  for (int ch = 1; ch < kChannels; ++ch) sendRuns = sendRuns || state_.channels[ch].SendActive;
  if (sendRuns) {
    if (!prompts_.YesNo(kExitNoticeTitle, kSendRunningText)) return ExitResult::KeepRunning;
    dialogs_.AbortSends();
  }

  // 3. The exit dialog.
  ExitChoices chosen = choices_;
  // The dialog works on a copy, so a cancelled exit leaves the choices of the last confirmation in
  // place for the next time.
  if (!dialogs_.AskExit(state_.TncSynced, chosen)) return ExitResult::Cancelled;
  choices_ = chosen;

  // 4..8. Leaving.
  state_.status.ShowNotice(kFarewell, 0);
  // TNC.EXI and the leave request, or HostModeLeft at once.
  tnc_.ResetTncAtExit(choices_.ExitResetTnc != 0);
  if (choices_.ExitSaveSettings) SaveSettings(state_, prompts_, windows_, ext_);
  if (choices_.ExitSaveBuffers) SaveSessionBuffers(state_, prompts_);
  if (choices_.ExitResetTnc) {
    dialogs_.WaitForTncReset();
    tnc_.ShowHostModeNotice();
  }

  // 9. The main loop ends.
  state_.KeepRunning = false;
  // The repeated quit has to arrive after Run has returned. By then confirmed_ is set and the
  // answer is Confirmed, whereas during Steps running_ would turn it into KeepRunning.
  if (message == ExitMessage::Quit) dialogs_.PostQuit();
  return ExitResult::Confirmed;
}

}  // namespace qvrx
