#include "hostlink/FrameReader.h"

#include <string>

#include "core/ChannelLink.h"
#include "core/Commands.h"
#include "core/LinkShared.h"
#include "core/PollState.h"
#include "core/RxRing.h"
#include "core/SharedText.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/LinkStatus.h"
#include "hostlink/QrvCheck.h"
#include "platform/Tones.h"

namespace qvrx {

namespace {

// Answer codes (header byte 1 of a frame from the TNC); code 0, command done without text,
// has nothing after the header and no effect.
constexpr int kCodeOkText = 1;       // command done, with text
constexpr int kCodeError = 2;        // command failed, with text
constexpr int kCodeLinkStatus = 3;   // link status message of the channel
constexpr int kCodeMonitorOnly = 4;  // monitor header, no information follows
constexpr int kCodeMonitorInfo = 5;  // monitor header, information follows as code 6
constexpr int kCodeMonitorData = 6;  // monitored information
constexpr int kCodeData = 7;         // information received on a connected channel

constexpr std::size_t kLinkStatusKeep = 20;
constexpr int kBusyMonitorLength = 180;
constexpr int kBusySessionLength = 253;

// Raises the poll state to `level`; lowering it is the control window's business.
void RaisePollState(std::atomic<PollLevel>& pollState, PollLevel level) {
  PollLevel current = pollState.load();
  while (current < level && !pollState.compare_exchange_weak(current, level)) {
  }
}

}  // namespace

void AppendAnswerText(SharedText& answer, std::string_view text) {
  std::string held = answer.Get();
  if (held.size() > kAnswerTrimAbove) {
    held.erase(0, kAnswerTrimCount);
    held.append(text);
    answer.Set(held);
  } else {
    answer.Append(text);
  }
}

FrameReader::FrameReader(LinkShared& state, Tones& tones, LinkEvents& events)
    : state_(state), tones_(tones), events_(events) {
  frameText_.reserve(kFrameTextSize);
  qrvHeader_.reserve(kQrvHeaderSize);
}

void FrameReader::Keep(int byte) {
  if (frameText_.size() < kFrameTextSize - 1) frameText_.push_back(static_cast<char>(byte));
}

int FrameReader::ReadExtendedPoll(ByteSource& source, int code) {
  frameText_.clear();
  // A TNC without it answers with a failure text, nothing or not at all: it is not used.
  if (code == 0) {
    state_.ExtPollOk = false;
    return 1;
  }
  if (code != kCodeOkText && code != kCodeError) {
    state_.status.ReportInternalError("Frame Header CODE corrupt.", code);
    source.FlushInput();
    state_.ExtPollOk = false;
    return 0;
  }
  std::uint32_t waiting = 0;
  bool form = code == kCodeOkText;
  for (;;) {
    const int byte = source.ReadByte();
    if (byte < 0) return 0;
    if (byte == 0) break;
    Keep(byte);
    // Each byte a channel + 1, within the channels a TNC has (0..50).
    if (byte > 51) form = false;
    if (byte - 1 <= kMaxChannel) waiting |= 1u << (byte - 1);
  }
  state_.ExtPollOk = form;
  if (form && waiting != 0) state_.ExtPollWaiting.fetch_or(waiting);
  return 1;
}

int FrameReader::ReadFrame(ByteSource& source) {
  const int channel = source.ReadByte();
  if (channel < 0) return 0;
  const int code = source.ReadByte();
  if (code < 0) return 0;
  if (channel == kExtendedPollChannel && requestChannel_ == kExtendedPollChannel)
    return ReadExtendedPoll(source, code);
  if (channel > kMaxChannel) {
    state_.status.ReportInternalError("Frame Header CHANNEL corrupt.", channel);
    source.FlushInput();
    return 0;
  }
  if (code > kMaxCode) {
    state_.status.ReportInternalError("Frame Header CODE corrupt.", code);
    source.FlushInput();
    return 0;
  }

  ChannelLink& ch = state_.channels[channel];
  frameText_.clear();
  int count = 0;

  if (code == kCodeLinkStatus) WriteRBuf(state_, channel, '\n', kMarkStatusLf);
  const bool monitorHeader = code == kCodeMonitorOnly || code == kCodeMonitorInfo;
  if (monitorHeader && channel == 0) {
    WriteRBuf(state_, channel, '\n', kMarkReceived);
    WriteRBuf(state_, channel, '\n', kMarkReceived);
  }

  if (code >= kCodeOkText && code <= kCodeMonitorInfo) {
    // Text up to and including its zero byte; command answers stay out of the ring.
    const bool toRing = code >= kCodeLinkStatus;
    for (;;) {
      const int byte = source.ReadByte();
      if (byte < 0) return 0;
      ++count;
      if (toRing) WriteRBuf(state_, channel, static_cast<char>(byte), kMarkReceived);
      if (byte == 0) break;
      Keep(byte);
    }
  } else if (code == kCodeMonitorData || code == kCodeData) {
    int length = source.ReadByte();
    if (length < 0) length = 0;
    count = length;
    for (int i = 0; i <= length; ++i) {
      const int byte = source.ReadByte();
      if (byte < 0) return 0;
      Keep(byte);
      WriteRBuf(state_, channel, static_cast<char>(byte), kMarkReceived);
    }
  }

  // Status messages, monitor headers and monitored information end in a line feed; text on a
  // connected channel runs on as it came.
  const bool data = code == kCodeMonitorData || code == kCodeData;
  if ((code >= kCodeLinkStatus && code <= kCodeMonitorInfo) || (data && channel == 0))
    WriteRBuf(state_, channel, '\n', kMarkReceived);

  if (code == kCodeLinkStatus) {
    ch.ConnectStatusText.Set(frameText_);
    // Queued before the flag, so the check that sees the flag finds the message too.
    if (!state_.ConnectLog.Add(channel, frameText_.substr(0, ch.ConnectStatusText.Capacity() - 1)))
      state_.status.ReportInternalError("ConnectLog: queue full", channel);
    ch.TitleDamaged = StatusTextDamaged(frameText_);
    ch.TitleRestoreDue = false;
    ch.ConnectStatusChanged = ConnectStatusChange::kLinkMessage;
  }
  if (code == kCodeOkText || code == kCodeError) {
    RouteCommandAnswer(channel);
    count = 0;
  }
  if (monitorHeader) {
    qrvHeader_.assign(frameText_.substr(0, kQrvHeaderSize - 1));
    QrvCheck(state_.settings, qrvHeader_, events_, tones_);
  }

  if (count != 0) ch.RxFrameLen = count;
  if (count > 1) {
    RaisePollState(ch.PollState, PollLevel::kActive);
    const int busyAbove = channel == 0 ? kBusyMonitorLength : kBusySessionLength;
    if (count > busyAbove) RaisePollState(ch.PollState, PollLevel::kBusy);
  }
  return 1;
}

void FrameReader::RouteCommandAnswer(int channel) {
  ChannelLink& ch = state_.channels[channel];
  if (ch.ConnStatusRequested) {
    // The answer to the connect-status request becomes the session's title.
    ch.ConnStatusRequested = false;
    ch.ConnectStatusText.Set("(" + std::to_string(channel) + ") " + frameText_);
    ch.TitleDamaged = StatusTextDamaged(frameText_);
    ch.TitleRestoreDue = false;
    ch.ConnectStatusChanged = ConnectStatusChange::kStatusAnswer;
    return;
  }
  const TncLinkState stateBefore = ch.LinkState.load();
  const bool sixNumbers = ParseLinkStatus(frameText_, ch);
  if (sixNumbers && !ch.UserAskedStatus) {
    // The periodic link-status request: only the status line takes it.
    ch.LinkStatusText.Set(frameText_.substr(0, kLinkStatusKeep));
    // A clean answer that shows the same state as the one before: the link is steady, so the
    // TNC's connect status now tells what a damaged title should say.
    if (ch.TitleDamaged && ch.LinkState.load() == stateBefore) ch.TitleRestoreDue = true;
    return;
  }
  if (sixNumbers) ch.UserAskedStatus = false;
  AppendAnswerText(state_.AnswerText, "\n");
  AppendAnswerText(state_.AnswerText, frameText_);
  events_.PostCommand(cmd::kTncAnswer);
}

}  // namespace qvrx
