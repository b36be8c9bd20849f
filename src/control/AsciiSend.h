// The paced ASCII file send of the sessions 1..4: a text file goes to the connected station in
// information frames of whole lines, spaced out by the poll clock in proportion to their length
// so that the chosen rate in characters per second is kept. Up to four sends run at once, one
// per session. The connect text, the remote-command answers and the editor's text use the same
// send quietly (no notice at the end).
//
//   AsciiSend ascii(state, tones, prompts, post);
//   ascii.StartAsciiSend("BAKE.TXT", 2, 0);       // the send runs from the next ticks on
//   ascii.PacingStep(2);                           // ClockWindows::AsciiSendStep, each tick
//
// Everything runs on the GUI thread. The state lives in the channel's record (SendActive,
// SendFile, SendDelay, ...).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace qvrx {

struct ProgramState;
class Prompts;
class Tones;

inline constexpr int kAsciiPieceMax = 249;     // a longer line goes out in pieces of this size
inline constexpr int kAsciiStartDelay = 10;    // the first frame leaves this + 1 ticks after start
inline constexpr int kAsciiRateLimit = 255;    // characters per second, the spin buttons' top
inline constexpr int kAsciiFrameLimit = 255;   // AsciiFrameMax is used within 1..255
inline constexpr int kPreviewPieceMax = 129;   // the send dialog reads its preview lines so
inline constexpr int kPreviewLineLimit = 100;  // and shows at most this many
inline constexpr const char* kPreviewCutNote =
    "***** Abgeschnitten nach 100 Zeilen von Quorvex/2 *****";
inline constexpr const char* kSendFileNotFound = "File not found";

// Reads the next piece of a text file as bytes (code page 850): at most `max` characters, up
// to and including a line feed. A CR LF on disk reads as the LF alone, as in every text file
// of the program. `piece` gets the characters; `atEnd` is set when the read met the end of the
// file (and so is never set after a piece ending with its line feed).
void ReadTextPiece(std::FILE* file, std::size_t max, std::string& piece, bool& atEnd);

struct AsciiFrame {
  std::string text;    // the frame's characters, at most 255; line feeds turned into CR
  bool atEnd = false;  // the file is through
};

// One frame from the file's current position: the first piece of a line always, then further
// whole pieces while the frame stays within `frameMax` characters (the piece that would pass
// it is left for the next frame). Each piece holds at most 249 characters; a final line feed
// becomes a carriage return. `frameMax` is taken within 1..255.
AsciiFrame BuildAsciiFrame(std::FILE* file, int frameMax);

// The stored rate as the send uses it: within 1..255 characters per second. A rate of 0 (both
// spin buttons allow it) sends as 1 character per second, the slowest rate.
int AsciiRateInUse(std::int32_t rate);
// The pause after a frame of `length` characters: (length / rate) * 40 ticks, the integer
// division first, with the rate as AsciiRateInUse gives it.
std::int32_t AsciiSendDelay(std::size_t length, std::int32_t rate);

// The send dialog's preview of a file: its first 100 pieces of at most 129 characters (code
// page 850, LF line ends) and, when the file holds more, the cut note as one more line.
// Empty when the file cannot be opened.
std::string ReadAsciiPreview(const std::string& name);

class AsciiSend {
 public:
  // `post` runs work after the current tick (the completion notice is a modal dialog, which
  // must not be opened from inside the timer's handler); without it the work runs at once.
  AsciiSend(ProgramState& state, Tones& tones, Prompts& prompts,
            std::function<void(std::function<void()>)> post = {});

  // Opens `name` and starts the send on session `channel` (1..4). `quiet` 1 ends the send
  // without a notice. Returns 1 when the send was started, 0 when the file cannot be opened
  // ("File not found" in the status line) or the channel is not a session.
  int StartAsciiSend(const std::string& name, int channel, int quiet);

  // The next frame of the channel's send. 1 while more remains, 0 when the send has ended (end
  // of file, abort, or no open file); the file is closed then. An abort still sends the frame
  // that is due.
  int SendAsciiChunk(int channel);

  // The poll clock's pacing step for a channel whose send runs, on a tick with the gate open:
  // every SendDelay + 1 ticks one frame; at the end SendActive is cleared and, unless the send
  // is quiet, the notice "Der ASCII-Filetransfer wurde beendet/abgebrochen." is shown.
  void PacingStep(int channel);

  // The send of `channel` stops at its next frame (SendAbort := 1): "~Versand abbrechen", the
  // link went down, or the exit was confirmed (AbortAllSends, sessions 1..4).
  void AbortAsciiSend(int channel);
  void AbortAllSends();

 private:
  ProgramState& state_;
  Tones& tones_;
  Prompts& prompts_;
  std::function<void(std::function<void()>)> post_;
};

}  // namespace qvrx
