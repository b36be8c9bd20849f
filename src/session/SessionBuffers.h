// The session buffers across runs: the text of channels 0..4 saved to SESSION0.SAV ..
// SESSION4.SAV in the current directory, and read back when the windows are created.
// The files hold the view's code page 850 text with CR LF line ends.
#pragma once

#include <string>

namespace qvrx {

class Prompts;
struct ProgramState;

// "SESSION<channel>.SAV"
std::string SessionBufferFileName(int channel);

// Writes the channel's whole buffer text. A file that cannot be written gets the create-error
// box with its name and 0; the previous file then stays as it was. A channel without a view
// writes nothing (an empty file would replace the last save) and gives 0.
int SaveBuffer(ProgramState& state, Prompts& prompts, int channel);

// Channels 0..4 in turn; each failure has its box and the others are still saved.
// Returns how many were saved.
int SaveSessionBuffers(ProgramState& state, Prompts& prompts);

// Sets the view's text from the channel's file: at most TextLimit - 1 characters, CR LF read
// as LF, shown in the channel's charset (StationCharset, known from QVRX.EXT by then). A missing
// file is no error: 0, the view stays as it is. A file longer than the buffer fills it from its
// start; the full file is kept as SESSION<channel>.BAK and the user is told, so the rest is not
// lost by the next save.
int RestoreBuffer(ProgramState& state, Prompts& prompts, int channel);

}  // namespace qvrx
