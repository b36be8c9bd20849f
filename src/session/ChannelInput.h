// Asking for input in a channel window: the three refusals, the choice of dialog, and what an
// accepted dialog sends for CurrentChannel (a command for the TNC or a text for the station).
#pragma once

#include <optional>

#include "session/TextInput.h"

namespace qvrx {

struct ProgramState;
class Prompts;
class Tones;

// The two modal input dialogs as the asking needs them. Each returns what was accepted, or
// nothing when cancelled.
class InputDialogs {
 public:
  virtual ~InputDialogs() = default;
  virtual std::optional<AcceptedInput> RunCommandDialog() = 0;       // dialog 659
  virtual std::optional<AcceptedInput> RunTextDialog(char key) = 0;  // dialog 552, with `key`
};

enum class InputOutcome { Refused, Cancelled, Sent };

// A character message asks for input when it carries a nonzero character or Escape.
inline bool AsksForInput(char key) { return key != 0; }

// Asks for input in the window of `channel` with `key` (Escape: a command; Enter or any other
// character: text). Refused while the TNC is not synchronised, for text while an ASCII send
// runs on the channel, and while another input dialog is open (which is brought forward).
InputOutcome AskForInput(ProgramState& state, Prompts& prompts, Tones& tones, int channel, char key,
                         InputDialogs& dialogs);

// What an accepted dialog sends for CurrentChannel, a command (from the command dialog) or a
// text. A command: a leading C (a connect) sets CntDisableCTEXT to 5 and resets QrgText; a
// leading L makes its answer go to the TNC answer window (UserAskedStatus); the link status is
// asked again soon. An empty command is not sent.
// A text gets a carriage return and goes out as information frames.
void SendInputLine(ProgramState& state, Tones& tones, bool command, AcceptedInput input);

// The refusal boxes (UTF-8).
inline constexpr const char* kNoTncTitle = "Verbindung zum TNC momentan unterbrochen";
inline constexpr const char* kNoTncText =
    "Solange keine Verbindung zum TNC besteht, können leider keine Daten oder Befehle für den "
    "TNC eingegeben werden. Bitte initialisieren Sie zuerst den TNC und versuchen es dann noch "
    "einmal.\n\n";
inline constexpr const char* kAsciiActiveTitle = "ASCII-Transfer ist aktiv";
inline constexpr const char* kAsciiActiveText =
    "Derzeit läuft auf diesem Kanal eine ASCII-Übertragung, es können daher im Moment keine "
    "Eingaben vorgenommen werden. Bitte warten Sie das Ende der Übertragung ab und versuchen es "
    "dann noch einmal.\n\n";
inline constexpr const char* kInputOpenTitle = "Na watten nu";
inline constexpr const char* kInputOpenText =
    "Es ist bereits ein Eingabefenster aktiv, bitte beenden Sie zuerst den anderen "
    "Eingabedialog.\n\n";

}  // namespace qvrx
