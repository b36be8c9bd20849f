/*
 * Takes a key typed in a channel window through to what is sent to the TNC. AskForInput makes the
 * checks, obtains the input from a dialog or, for Enter, without one, and passes it to
 * SendInputLine. InputActive is shared by all channels and admits one input at a time, while
 * InputEcho keeps the last accepted echo choice.
 */
#include "session/ChannelInput.h"

#include <utility>

#include "core/Bounds.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "hostlink/HostLink.h"
#include "platform/Cp850.h"

namespace qvrx {

namespace {

constexpr int kConnectTextPause = 5;  // link-status requests without connect text
constexpr int kLinkPollSoon = 5;      // ticks before the link-status interval ends

// An empty line gives 0, which matches no command letter. The cast keeps bytes above 127 from
// turning negative.
char UpperFirst(const std::string& line) {
  return line.empty() ? 0 : static_cast<char>(Cp850ToUpper(static_cast<unsigned char>(line[0])));
}

// Clears InputActive however the dialog ends.
class InputActiveScope {
 public:
  explicit InputActiveScope(ProgramState& state) : state_(state) { state_.InputActive = true; }
  ~InputActiveScope() { state_.InputActive = false; }
  InputActiveScope(const InputActiveScope&) = delete;
  InputActiveScope& operator=(const InputActiveScope&) = delete;

 private:
  ProgramState& state_;
};

}  // namespace

InputOutcome AskForInput(ProgramState& state, Prompts& prompts, Tones& tones, int channel, char key,
                         InputDialogs& dialogs) {
  SessionState& s = state.session;
  if (!state.TncSynced.load()) {
    ShowError(prompts, kNoTncTitle, kNoTncText);
    return InputOutcome::Refused;
  }
  // Escape passes, so commands can still be entered while a file is being sent.
  if (key != kKeyEscape && state.channels[channel].SendActive) {
    ShowError(prompts, kAsciiActiveTitle, kAsciiActiveText);
    return InputOutcome::Refused;
  }
  if (state.InputActive) {
    ShowError(prompts, kInputOpenTitle, kInputOpenText);
    if (s.FocusInputDialog) s.FocusInputDialog();
    return InputOutcome::Refused;
  }

  std::optional<AcceptedInput> accepted;
  {
    // Covers the sending as well as the dialog.
    InputActiveScope active(state);
    const bool command = key == kKeyEscape;
    if (command) {
      accepted = dialogs.RunCommandDialog();
    } else if (key == kKeyEnter && state.settings.CrSendsAtOnce) {
      // The empty line becomes a lone carriage return in SendInputLine.
      accepted = AcceptedInput{"", s.InputEcho};
    } else {
      accepted = dialogs.RunTextDialog(key);
    }
    if (accepted) {
      s.InputEcho = accepted->echo;
      SendInputLine(state, tones, command, std::move(*accepted));
    }
  }
  return accepted ? InputOutcome::Sent : InputOutcome::Cancelled;
}

void SendInputLine(ProgramState& state, Tones& tones, bool command, AcceptedInput input) {
  // Read after the dialog has ended; the channel given to AskForInput serves only its check for a
  // running send.
  const int channel = state.CurrentChannel;
  if (channel < 0 || channel >= kChannels) return;
  ChannelState& c = state.channels[channel];
  HostLink link(state, tones);
  if (command) {
    if (input.line.empty()) return;
    const char first = UpperFirst(input.line);
    if (first == 'C') {
      c.CntDisableCTEXT = kConnectTextPause;
      state.QrgText.Set(" - ");
    }
    // Set anew before each command goes out, so an L followed by any other command clears it
    // again.
    c.UserAskedStatus = first == 'L';
    link.SendHostCmd(channel, input.line, input.echo);
    c.CntLinkPoll =
        InRange(state, kLinkPollIntervalRange, state.settings.LinkPollInterval) - kLinkPollSoon;
  } else {
    input.line += '\r';
    link.SendHostData(channel, input.line, input.echo);
  }
}

}  // namespace qvrx
