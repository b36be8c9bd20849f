#include "hostlink/TncInit.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/Sounds.h"
#include "core/Texts.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "platform/Cp850.h"
#include "platform/Tones.h"

namespace qvrx {

namespace {

constexpr const char* kCommandFileError =
    "Tut mir leid, die TNC-Befehlsdatei kann nicht geöffnet werden.";
constexpr const char* kHostModeNoticeText =
    "Der TNC ließ sich nicht in den Terminalmodus zurücksetzen und ist daher vermutlich noch im "
    "Hostmodus !\n\n";

std::string FormatNumbers(const char* format, int a, int b, int c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// One piece of a command file: at most kCommandPieceMax characters, ending early at a line
// feed (which is taken along). False at the end of the file with nothing read.
bool ReadPiece(std::FILE* file, std::string& piece) {
  // The line feed counts towards the limit. A line of 100 characters comes as 79 and then 21 plus
  // its line feed; a line of exactly 79 is followed by a piece holding just the line feed.
  piece.clear();
  while (piece.size() < static_cast<std::size_t>(kCommandPieceMax)) {
    // Kept as int so that a byte of 0xFF is not mistaken for EOF.
    const int c = std::getc(file);
    if (c == EOF) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece.empty();
}

}  // namespace

LocalDateTime SystemDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // std::tm counts years from 1900 and months from 0.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string ProgressLineText(int line) {
  switch (line) {
    case 1:
      return "Auf Hostmode testen...\r";
    case 2:
      return "Hostmode-Umschaltbefehl senden...\r";
    case 3:
      return "TNC resynchronisieren...\r";
    case 4:
      return "TNC ist synchronisiert !\r";
    case 6:
      return "\rInitialisierung abgebrochen.\r";
    case 7:
      return Utf8ToCp850("Schnittstelle zurücksetzen...\r");
    default:
      return {};
  }
}

std::array<std::string, 2> TncClockCommands(const LocalDateTime& now) {
  // 09:05:03 on 7 March 2024 gives "K  9: 5: 3" and "K  7. 3.24".
  return {FormatNumbers("K %2d:%2d:%2d", now.hour, now.minute, now.second),
          FormatNumbers("K %2d.%2d.%2d", now.day, now.month, now.year % 100)};
}

TncInit::TncInit(ProgramState& state, Tones& tones, Prompts& prompts, DateTimeSource clock)
    : state_(state), tones_(tones), prompts_(prompts), clock_(std::move(clock)) {}

bool TncInit::QueueSyncRequest(int mode) {
  if (mode != kInitModeResync && mode != kInitModeHostModeOn && mode != kInitModeHostModeTest) {
    state_.status.ReportInternalError("Initialize_TNC: invalid mode", mode);
    return false;
  }
  if (state_.SyncBusy) return false;
  // A new synchronisation starts without the abort of an earlier one. Cleared here rather than
  // by the worker, so that an abort made before the worker takes the request still counts.
  if (mode != kInitModeHostModeTest) state_.InitAbort = false;
  state_.HostLinkUp = false;
  // Held across emptying and storing, so the request is the first one the worker finds.
  std::lock_guard producers(state_.TxQueue.ProducerMutex());
  state_.TxQueue.EmptyQueue();
  HostLink link(state_, tones_);
  if (link.WriteFrameBuf(mode, 0, 0, 0, "") == 0) {
    state_.status.ReportInternalError("Initialize_TNC: TxFrame-Queue full !", 0);
    return false;
  }
  return true;
}

int TncInit::SendTncCommandFile(const std::string& fileName) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (!file) {
    prompts_.Message(fileName, kCommandFileError, BoxIcon::Error);
    return -1;
  }
  HostLink link(state_, tones_);
  const int echo = state_.settings.EchoTncCommands;
  // Counts pieces rather than lines: a command line of 100 characters adds two.
  int sent = 0;
  std::string piece;
  // A line that starts with "#" is a comment however long it is: its later pieces are
  // comment text too, never commands.
  bool lineStart = true;
  bool commentLine = false;
  while (ReadPiece(file, piece)) {
    const bool lineEnds = piece.back() == '\n';
    if (lineEnds) piece.pop_back();
    // The file is read in binary mode, so a CR LF ending leaves its CR here once the line feed is
    // gone.
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    if (lineStart) commentLine = !piece.empty() && piece.front() == '#';
    lineStart = lineEnds;
    if (commentLine || piece.empty() || piece.front() == '#') continue;
    link.SendHostCmd(0, piece, echo);
    ++sent;
  }
  std::fclose(file);
  return sent;
}

void TncInit::SetTncClock() {
  HostLink link(state_, tones_);
  // The clock is read once for both commands, so time and date belong to the same moment even
  // around midnight.
  for (const std::string& cmd : TncClockCommands(clock_()))
    link.SendHostCmd(0, cmd, state_.settings.EchoTncCommands);
}

void TncInit::SetTncCallsign(const std::string& callsign) {
  HostLink link(state_, tones_);
  link.SendHostCmd(0, "I " + Utf8ToCp850(callsign), state_.settings.EchoTncCommands);
}

void TncInit::RequestConnectStatus(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  // Set before the request is queued, so the answer cannot arrive before the mark.
  state_.channels[channel].ConnStatusRequested = true;
  HostLink(state_, tones_).SendHostCmd(channel, "c", 0);
}

void TncInit::RequestLinkStatus(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  HostLink(state_, tones_).SendHostCmd(channel, "l", 0);
  ChannelState& c = state_.channels[channel];
  // Stops at zero, so further requests cannot make the count negative.
  if (c.CntDisableCTEXT > 0) --c.CntDisableCTEXT;
}

void TncInit::RunSyncedSteps(InitSteps& steps) {
  if (!state_.ResyncOnly) {
    steps.Append("TNC-Parameterdatei schicken...\r");
    SendTncCommandFile(kTncIniFile);
    steps.Append("TNC-Datum und Uhrzeit setzen...\r");
    SetTncClock();
    steps.Append("TNC-MyCall setzen...\r");
    SetTncCallsign(state_.settings.MyCall);
    state_.ResyncOnly = true;
  }
  steps.Append("Connectstatus anfordern...\r");
  for (int ch = 1; ch < kChannels; ++ch) RequestConnectStatus(ch);
  // Whether the TNC knows the extended poll: its answer tells the worker.
  state_.ExtPollOk = false;
  if (state_.ExtPollWanted) HostLink(state_, tones_).SendExtendedPoll();

  steps.Wait(kStatusRequestPauseMs, [this, &steps] {
    steps.Append("Linkstatus anfordern...\r");
    for (int ch = 1; ch < kChannels; ++ch) RequestLinkStatus(ch);
    steps.Append("\rfertig !\r");
    PlayInitDone(tones_);
    steps.SetControlTitle(kControlTitle);
    state_.status.ShowNotice("TNC Sync i.O.", 0);
    steps.Wait(kCloseDelayMs, [&steps] { steps.Done(); });
  });
}

void TncInit::RunAbortedSteps(InitSteps& steps) {
  steps.Wait(kCloseDelayMs, [&steps] { steps.Done(); });
}

void TncInit::ResetTncAtExit(bool resetChecked) {
  if (!resetChecked || !state_.TncSynced) {
    state_.HostModeLeft = true;
    return;
  }
  state_.ExitPending = true;
  state_.HostModeLeft = false;
  SendTncCommandFile(kTncExiFile);
  HostLink(state_, tones_).WriteFrameBuf(kKindHostModeOff, 0, 0, 0, "");
}

bool TncInit::ShowHostModeNotice() {
  if (state_.HostModeLeft) return false;
  prompts_.Message(kExitNoticeTitle, kHostModeNoticeText, BoxIcon::Error);
  return true;
}

}  // namespace qvrx
