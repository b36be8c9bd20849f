#include "hostlink/V24Thread.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/Bounds.h"
#include "core/Commands.h"
#include "core/LinkShared.h"
#include "core/Sounds.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/Port.h"
#include "platform/Sleeper.h"
#include "platform/Tones.h"

namespace qvrx {

namespace {

constexpr int kRetryPauseMs = 8;   // between two read attempts for one frame
constexpr int kDialogStepMs = 20;  // steps of the wait for the initialisation dialog
constexpr int kResyncTries = 256;
constexpr int kResyncPauseMs = 5;

// Time-out pairs (write, read) in hundredths of a second.
constexpr int kWriteTimeout = 100;
constexpr int kNormalRead = 200;
constexpr int kTestRead = 20;
constexpr int kProbeRead = 2;

constexpr char kEscape[] = "\x1b";
constexpr char kSwitchCmd[] = "JHOST 1\r";
constexpr char kCleanUp[] = "\x08\x1b\x0d";
constexpr char kEscapedSwitchCmd[] = "\x1bJHOST 1\r";
// ^X: erases the terminal-mode line, so that what the test frame left there never goes out.
constexpr char kEraseLine[] = "\x18";
// Command frame on channel 0 asking for the host-mode state; answered 00 01 '1' 00.
constexpr std::string_view kTestFrame{"\x00\x01\x04jhost", 8};
constexpr char kLeaveCmd[] = "JHOST 0";
// Most bytes of a reply to the test frame that are read to tell what it shows.
constexpr std::size_t kTestReplyMax = 64;

bool ContainsNoCase(std::string_view text, std::string_view word) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && lower(text[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

TncMode ClassifyTestReply(std::string_view reply) {
  if (reply.size() >= 4 && reply[1] == 0x01 && reply[2] == '1' && reply[3] == 0x00)
    return TncMode::kHost;
  // In host mode no answer carries the test frame's text, and none begins with "* " (no channel
  // has a code of 32): both are terminal mode, the echo of the test frame and the prompt.
  if (ContainsNoCase(reply, "jhost")) return TncMode::kTerminal;
  if (reply.starts_with("* ") || reply.find("\n* ") != std::string_view::npos)
    return TncMode::kTerminal;
  return TncMode::kUnknown;
}

void V24thread(LinkShared& state, Port& port, Tones& tones, LinkEvents& events, Sleeper& sleeper) {
  V24Worker worker(state, port, tones, events, sleeper);
  worker.Run();
}

int V24Worker::PortSource::ReadByte() { return port_.ReadByte(); }

void V24Worker::PortSource::FlushInput() { port_.FlushInput(&abort_); }

V24Worker::V24Worker(LinkShared& state, Port& port, Tones& tones, LinkEvents& events,
                     Sleeper& sleeper)
    : state_(state),
      port_(port),
      tones_(tones),
      events_(events),
      sleeper_(sleeper),
      source_(port, state.InitAbort),
      reader_(state, tones, events) {}

void V24Worker::Run() {
  state_.V24Alive = true;
  TxFrame request;
  while (state_.LinkRunning) {
    // Sleeps until a request is queued or the shutdown stops the queue's consumer.
    if (!state_.TxQueue.WaitTake(request)) break;
    if (!state_.LinkRunning) break;
    const ScheduleStamp before = Stamp();
    Serve(request);
    // While the extended poll names channels, each answer may let the clock poll one.
    if (Stamp() != before || state_.ExtPollWaiting.load() != 0) events_.WakeClock();
  }
  state_.V24Alive = false;
}

void V24Worker::Serve(const TxFrame& request) {
  switch (request.Kind) {
    case kKindResync:
      ResyncTnc();
      break;
    case kKindFrame:
      SendFrame(request);
      break;
    case kKindHostModeOn:
      SwitchHostModeOn();
      break;
    case kKindHostModeOff:
      LeaveHostMode();
      break;
    case kKindHostModeTest:
      TestAndSwitchHostMode();
      break;
    default:
      break;
  }
}

V24Worker::ScheduleStamp V24Worker::Stamp() const {
  ScheduleStamp s;
  s.rxBytes = state_.RxByteTotal.load();
  s.readAttempts = state_.ReadAttempts.load();
  s.flags = (state_.TncSynced.load() ? 1 : 0) | (state_.HostLinkUp.load() ? 2 : 0) |
            (state_.SyncBusy.load() ? 4 : 0) | (state_.status.RefreshPending() ? 8 : 0);
  for (int ch = 0; ch < kChannels; ++ch)
    if (state_.channels[ch].ConnectStatusChanged.load() != ConnectStatusChange::kNone)
      s.flags |= 16 << ch;
  s.extWaiting = state_.ExtPollWaiting.load();
  return s;
}

bool V24Worker::Synced() const { return state_.TncSynced.load(); }
// The user's abort, or the program ending: no synchronisation outlasts LinkRunning.
bool V24Worker::Aborted() const { return state_.InitAbort.load() || !state_.LinkRunning; }

void V24Worker::SendFrame(const TxFrame& frame) {
  if (!state_.HostLinkUp) return;
  const LineSettings line = TakeLineSettings(state_.settings);
  // At least one attempt is always made, so a count below 1 means one; one above the range
  // takes the default.
  const std::uint32_t maxAttempts = static_cast<std::uint32_t>(
      InRange(state_, kMaxReadRetriesRange, line.MaxReadRetries,
              line.MaxReadRetries < 1 ? 1 : kMaxReadRetriesRange.fallback));
  std::string bytes;
  bytes.reserve(3 + kMaxFramePayload);
  bytes.push_back(static_cast<char>(frame.Channel));
  bytes.push_back(static_cast<char>(frame.Code));
  bytes.push_back(static_cast<char>(frame.LenByte));
  bytes.append(frame.FrameBytes());
  port_.WriteFrame(bytes);
  state_.TxByteTotal += static_cast<std::uint32_t>(bytes.size());

  state_.ReadAttempts = 0;
  reader_.SetRequestChannel(frame.Channel);
  int answered = 0;
  do {
    answered = reader_.ReadFrame(source_);
    if (answered == 0) Pause(kRetryPauseMs);
    ++state_.ReadAttempts;
  } while (answered == 0 && state_.ReadAttempts < maxAttempts && state_.LinkRunning);

  // A frame left unanswered because the program is ending is no lost synchronisation.
  if (answered == 0 && Synced() && !state_.ExitPending && state_.LinkRunning) LoseSync();
}

void V24Worker::LoseSync() {
  state_.TncSynced = false;
  state_.HostLinkUp = false;
  state_.status.ReportInternalError("TNC no Sync", static_cast<int>(state_.ReadAttempts.load()));
  // A line that has gone away (an adapter pulled, a TCP peer gone) is opened again here.
  ResetPort();
  PlaySyncLost(tones_);
  state_.status.ReportInternalError("TNC noSync", 0);
  events_.PostCommand(cmd::kResynchronise);
}

void V24Worker::ResetPort() {
  // A port that the shutdown has closed stays closed.
  if (!state_.LinkRunning) return;
  // Without prompts: a port that stays away is reported once, not with a box each time.
  port_.Reset(nullptr);
}

void V24Worker::ResetPortWithPauses() {
  events_.InitProgress(kLinePortReset);
  PauseUnlessAborted(200);
  ResetPort();
  PauseUnlessAborted(200);
}

void V24Worker::Pause(int ms) { sleeper_.Pause(ms); }

void V24Worker::PauseUnlessAborted(int ms) {
  const auto end = sleeper_.Now() + std::chrono::milliseconds(ms);
  while (!Aborted()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - sleeper_.Now());
    if (left.count() <= 0) return;
    Pause(static_cast<int>(std::min<long long>(left.count(), 10)));
  }
}

void V24Worker::WaitForDialog() {
  // The progress lines are meant for the dialog, so it should be there to show them. An abort
  // ends the wait as well.
  while (!state_.InitDlgReady && !Aborted()) Pause(kDialogStepMs);
}

int V24Worker::HostModeTest() { return HostModeProbe() == TncMode::kHost ? 1 : 0; }

TncMode V24Worker::HostModeProbe() {
  port_.FlushInput(&state_.InitAbort);
  port_.SetTimeouts(kWriteTimeout, kTestRead);
  Pause(100);
  port_.WriteUncounted(kTestFrame);
  Pause(200);
  int answer[4];
  for (int& byte : answer) byte = port_.ReadByte();
  // The channel byte is not compared; a byte that did not arrive (-1) is a mismatch.
  const bool hostMode = answer[1] == 0x01 && answer[2] == '1' && answer[3] == 0x00;
  TncMode mode = hostMode ? TncMode::kHost : TncMode::kUnknown;
  if (!hostMode && answer[0] >= 0) {
    // Something came that is not the host-mode answer: the rest of it tells whether it is the
    // echo of a TNC in terminal mode.
    std::string reply;
    for (int byte : answer)
      if (byte >= 0) reply.push_back(static_cast<char>(byte));
    if (answer[3] >= 0) {
      for (int byte = port_.ReadByte(); byte >= 0; byte = port_.ReadByte()) {
        reply.push_back(static_cast<char>(byte));
        if (reply.size() >= kTestReplyMax) break;
      }
    }
    mode = ClassifyTestReply(reply);
  }
  port_.SetTimeouts(kWriteTimeout, kNormalRead);
  if (mode == TncMode::kHost) knownTerminal_ = false;
  if (mode == TncMode::kTerminal) knownTerminal_ = true;
  return mode;
}

int V24Worker::Resynchronise() {
  ResetPort();
  port_.SetTimeouts(kWriteTimeout, kProbeRead);
  int last = -1;
  for (int i = 0; i < kResyncTries && !Aborted(); ++i) {
    port_.WriteByte(0x01);  // counted in TxByteTotal
    Pause(kResyncPauseMs);
    last = port_.ReadByte();
    const bool replied = last > 0;
    while (last > 0 && !Aborted()) last = port_.ReadByte();
    // A zero byte ends an answer frame: the TNC waits for a new header now.
    if (last == 0) break;
    // A reply without its zero byte is no host-mode answer; the test tells what it was, and a
    // TNC in terminal mode gets no more of these bytes.
    if (replied) break;
  }
  port_.SetTimeouts(kWriteTimeout, kNormalRead);
  return last == 0 ? 1 : 0;
}

void V24Worker::StartSync() {
  switchedFromTerminal_ = false;
  port_.ReportNextFailure();
}

void V24Worker::ResyncTnc() {
  // InitAbort was cleared when the request was queued; an abort since then ends this one.
  state_.HostLinkUp = false;
  state_.TncSynced = false;
  state_.SyncBusy = true;
  StartSync();
  WaitForDialog();
  while (!Synced() && !Aborted()) {
    // A TNC known to be in terminal mode would send these bytes as text on the air.
    if (!knownTerminal_) {
      events_.InitProgress(kLineResync);
      Resynchronise();
    }
    events_.InitProgress(kLineTestHostMode);
    ProbeAndSwitch();
    if (!Synced() && !Aborted()) {
      ResetPortWithPauses();
      ProbeAndSwitch();
    }
  }
  FinishSync();
}

void V24Worker::ProbeAndSwitch() {
  state_.TncSynced = HostModeProbe() == TncMode::kHost;
  if (Synced() || Aborted() || !knownTerminal_) return;
  // Reset, power cycle, a new adapter, a restarted server: the TNC starts in terminal mode.
  events_.InitProgress(kLineSwitchCmd);
  SendSwitchCommand();
  state_.TncSynced = HostModeTest();
}

void V24Worker::SendSwitchCommand() {
  if (knownTerminal_) {
    // The line holds the echo of the test frame; erased, it is not sent when CR ends it.
    port_.WriteUncounted(kEraseLine);
    switchedFromTerminal_ = true;
  }
  port_.WriteUncounted(kEscape);
  Pause(100);
  port_.WriteUncounted(kSwitchCmd);
  Pause(100);
}

void V24Worker::SwitchHostModeOn() {
  state_.SyncBusy = true;
  state_.TncSynced = false;
  state_.HostLinkUp = false;
  StartSync();
  WaitForDialog();
  events_.InitProgress(kLinePortReset);
  ResetPort();
  Pause(100);
  events_.InitProgress(kLineSwitchCmd);
  SendSwitchCommand();
  HostModeTestAndSwitchSteps();
}

void V24Worker::TestAndSwitchHostMode() {
  StartSync();
  HostModeTestAndSwitchSteps();
}

void V24Worker::HostModeTestAndSwitchSteps() {
  events_.InitProgress(kLineTestHostMode);
  state_.TncSynced = HostModeTest();
  if (!Synced() && !Aborted()) {
    events_.InitProgress(kLineSwitchCmd);
    SendSwitchCommand();
    state_.TncSynced = HostModeTest();
  }
  while (!Synced() && !Aborted()) {
    events_.InitProgress(kLineTestHostMode);
    state_.TncSynced = HostModeTest();
    events_.InitProgress(kLineSwitchCmd);
    if (!Synced() && !Aborted()) {
      if (knownTerminal_) {
        SendSwitchCommand();
      } else {
        // A half-typed terminal-mode line is wiped out before the switch command.
        port_.WriteUncounted(kCleanUp);
        port_.WriteUncounted(kEscapedSwitchCmd);
      }
      state_.TncSynced = HostModeTest();
    }
    if (!Synced() && !Aborted() && !knownTerminal_) {
      events_.InitProgress(kLineResync);
      Resynchronise();
      state_.TncSynced = HostModeTest();
    }
    if (!Synced() && !Aborted()) ResetPortWithPauses();
  }
  FinishSync();
}

void V24Worker::FinishSync() {
  // A TNC that came back in terminal mode has lost its parameters: the dialog sends them again.
  if (Synced() && switchedFromTerminal_) state_.ResyncOnly = false;
  state_.SyncBusy = false;
  state_.HostLinkUp = state_.TncSynced.load();
  if (Aborted()) {
    events_.InitProgress(kLineAborted);
    return;
  }
  events_.InitProgress(kLineSynced);
  if (!state_.InitDlgShowing) events_.PostCommand(cmd::kFinishInit);
}

void V24Worker::LeaveHostMode() {
  state_.TncSynced = false;
  state_.HostLinkUp = false;
  port_.WriteByte(0x00);
  port_.WriteByte(0x01);
  port_.WriteByte(0x06);
  port_.WriteText(kLeaveCmd);
  knownTerminal_ = true;
  state_.HostModeLeft = true;
}

}  // namespace qvrx
