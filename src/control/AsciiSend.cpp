/*
 * Sends a text file over a session channel in frames, with a pause after each that depends on its
 * length. StartAsciiSend opens the file and resets the channel's counters; after that each
 * PacingStep call counts one tick, and when the pause is over SendAsciiChunk sends the next frame
 * and sets the next pause. All progress is kept in the ChannelState, so the channels send
 * independently. An abort is only a flag there, acted on with the next frame.
 */
#include "control/AsciiSend.h"

#include <algorithm>
#include <memory>

#include "core/FileHelpers.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "hostlink/HostLink.h"
#include "session/InfoTexts.h"

namespace qvrx {

namespace {

// Looking at the last character is enough, because ReadTextPiece stops right after a line feed.
void LineFeedToCr(std::string& piece) {
  if (!piece.empty() && piece.back() == '\n') piece.back() = '\r';
}

bool IsSession(int channel) { return channel >= 1 && channel < kChannels; }

}  // namespace

// Reads up to and including a line feed, or max characters. CR LF becomes one line feed; a lone CR
// is kept. atEnd is set only when a read meets the end, so after a final line feed it takes one
// more call, which gives an empty piece.
void ReadTextPiece(std::FILE* file, std::size_t max, std::string& piece, bool& atEnd) {
  piece.clear();
  atEnd = false;
  while (piece.size() < max) {
    int ch = std::getc(file);
    if (ch == EOF) {
      atEnd = true;
      return;
    }
    if (ch == '\r') {
      const int next = std::getc(file);
      if (next == '\n')
        ch = '\n';
      else if (next != EOF)
        std::ungetc(next, file);
    }
    piece.push_back(static_cast<char>(ch));
    if (ch == '\n') return;
  }
}

AsciiFrame BuildAsciiFrame(std::FILE* file, int frameMax) {
  // A setting of zero or less counts as 1.
  const std::size_t limit = static_cast<std::size_t>(std::clamp(frameMax, 1, kAsciiFrameLimit));
  AsciiFrame frame;
  std::string piece;
  bool atEnd = false;
  ReadTextPiece(file, kAsciiPieceMax, piece, atEnd);
  LineFeedToCr(piece);
  // The first piece is taken whatever the limit, so that every frame moves on in the file. Further
  // pieces must fit: with a limit of 80, pieces of 50 and 40 give a frame of 50, and the 40 wait
  // for the next one.
  frame.text = piece;
  while (!atEnd) {
    const long at = std::ftell(file);
    ReadTextPiece(file, kAsciiPieceMax, piece, atEnd);
    // Nothing read at the end of the file: the frame is complete and so is the file.
    if (piece.empty()) break;
    if (frame.text.size() + piece.size() > limit) {
      // This piece starts the next frame.
      std::fseek(file, at, SEEK_SET);
      // The piece put back may have been the file's last. If atEnd stayed true, the caller would
      // close the file and that text would never be sent.
      atEnd = false;
      break;
    }
    LineFeedToCr(piece);
    frame.text += piece;
  }
  frame.atEnd = atEnd;
  return frame;
}

int AsciiRateInUse(std::int32_t rate) {
  return static_cast<int>(std::clamp<std::int32_t>(rate, 1, kAsciiRateLimit));
}

std::int32_t AsciiSendDelay(std::size_t length, std::int32_t rate) {
  // The division drops the remainder, so pauses are whole seconds: 250 characters at rate 100 give
  // 2 seconds, 99 characters none.
  return static_cast<std::int32_t>(length / static_cast<std::size_t>(AsciiRateInUse(rate))) *
         kTicksPerSecond;
}

std::string ReadAsciiPreview(const std::string& name) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "rb"));
  if (!file) return {};
  std::string text;
  std::string piece;
  bool atEnd = false;
  for (int lines = 0; lines < kPreviewLineLimit; ++lines) {
    ReadTextPiece(file.get(), kPreviewPieceMax, piece, atEnd);
    text += piece;
    if (atEnd) return text;
  }
  // One piece more is read only to learn whether anything was left out; its text is not shown.
  ReadTextPiece(file.get(), kPreviewPieceMax, piece, atEnd);
  if (!piece.empty()) {
    // A piece cut at kPreviewPieceMax has no line feed, so one is added to put the note on its own
    // line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += kPreviewCutNote;
  }
  return text;
}

AsciiSend::AsciiSend(ProgramState& state, Tones& tones, Prompts& prompts,
                     std::function<void(std::function<void()>)> post)
    : state_(state), tones_(tones), prompts_(prompts), post_(std::move(post)) {}

int AsciiSend::StartAsciiSend(const std::string& name, int channel, int quiet) {
  if (!IsSession(channel)) return 0;
  ChannelState& c = state_.channels[channel];
  // A file still open from an earlier send on this channel is replaced here.
  c.SendFile.reset(std::fopen(name.c_str(), "rb"));
  if (!c.SendFile) {
    state_.status.ReportInternalError(kSendFileNotFound, 0);
    c.SendActive = false;
    return 0;
  }
  c.SendDelay = kAsciiStartDelay;
  c.SendTick = 0;
  c.SentBytes = 0;
  c.SendAbort = false;
  c.SendName = name;
  c.SendSize = static_cast<std::int32_t>(GetFileSize(prompts_, name));
  c.SendQuiet = quiet;
  c.SendActive = true;
  return 1;
}

int AsciiSend::SendAsciiChunk(int channel) {
  if (!IsSession(channel)) return 0;
  ChannelState& c = state_.channels[channel];
  if (!c.SendFile) return 0;
  const AsciiFrame frame = BuildAsciiFrame(c.SendFile.get(), state_.settings.AsciiFrameMax);
  if (!frame.text.empty()) HostLink(state_, tones_).SendHostData(channel, frame.text, 1);
  // The rate is read for every frame, so a change in the parameter dialog acts on the next pause.
  c.SendDelay = AsciiSendDelay(frame.text.size(), state_.settings.Channel[channel].AsciiRate);
  c.SentBytes += static_cast<std::int32_t>(frame.text.size());
  // The flag is looked at after the frame has gone out, so an aborted send still passes one last
  // frame. 0 tells PacingStep that the send is over.
  if (c.SendAbort || frame.atEnd) {
    c.SendFile.reset();
    return 0;
  }
  return 1;
}

void AsciiSend::PacingStep(int channel) {
  if (!IsSession(channel)) return;
  ChannelState& c = state_.channels[channel];
  if (!c.SendActive) return;
  // With a SendDelay of 2 the first two ticks only count and the third sends; with 0 every tick
  // sends.
  if (++c.SendTick <= c.SendDelay) return;
  c.SendTick = 0;
  if (SendAsciiChunk(channel)) return;
  c.SendActive = false;
  if (c.SendQuiet) return;
  // The text is put together now, because a new send on the channel may overwrite these fields
  // before a posted box opens.
  const InfoText info = AsciiSendEndedInfo(c.SendName, c.SendAbort, c.SentBytes, channel);
  Prompts& prompts = prompts_;
  if (post_)
    post_([&prompts, info] { ShowInformation(prompts, info); });
  else
    ShowInformation(prompts, info);
}

void AsciiSend::AbortAsciiSend(int channel) {
  // Setting the flag on an idle channel has no effect, as StartAsciiSend clears it.
  if (IsSession(channel)) state_.channels[channel].SendAbort = true;
}

void AsciiSend::AbortAllSends() {
  for (int ch = 1; ch < kChannels; ++ch) AbortAsciiSend(ch);
}

}  // namespace qvrx
