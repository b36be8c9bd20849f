#include "hostlink/V24Thread.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/ProgramState.h"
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
// Command frame on channel 0 asking for the host-mode state; answered 00 01 '1' 00.
constexpr std::string_view kTestFrame{"\x00\x01\x04jhost", 8};
constexpr char kLeaveCmd[] = "JHOST 0";

}  // namespace

void V24thread(ProgramState& state, Port& port, Tones& tones, LinkEvents& events,
               Sleeper& sleeper) {
  V24Worker worker(state, port, tones, events, sleeper);
  worker.Run();
}

int V24Worker::PortSource::ReadByte() { return port_.ReadByte(); }

void V24Worker::PortSource::FlushInput() { port_.FlushInput(&abort_); }

V24Worker::V24Worker(ProgramState& state, Port& port, Tones& tones, LinkEvents& events,
                     Sleeper& sleeper)
    : state_(state),
      port_(port),
      tones_(tones),
      events_(events),
      sleeper_(sleeper),
      source_(port, state.InitAbort),
      reader_(state, tones, events) {}

void V24Worker::Run() {
  state_.V24Alive = 1;
  TxFrame request;
  while (state_.LinkRunning != 0) {
    // Sleeps until a request is queued or the shutdown stops the queue's consumer.
    if (!state_.TxQueue.WaitTake(request)) break;
    if (state_.LinkRunning == 0) break;
    Serve(request);
  }
  state_.V24Alive = 0;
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

bool V24Worker::Synced() const { return state_.TncSynced != 0; }
// The user's abort, or the program ending: no synchronisation outlasts LinkRunning.
bool V24Worker::Aborted() const { return state_.InitAbort != 0 || state_.LinkRunning == 0; }

void V24Worker::SendFrame(const TxFrame& frame) {
  if (state_.HostLinkUp == 0) return;
  std::string bytes;
  bytes.reserve(3 + kMaxFramePayload);
  bytes.push_back(static_cast<char>(frame.Channel));
  bytes.push_back(static_cast<char>(frame.Code));
  bytes.push_back(static_cast<char>(frame.LenByte));
  bytes.append(frame.FrameBytes());
  port_.WriteFrame(bytes);
  state_.TxByteTotal += static_cast<std::uint32_t>(bytes.size());

  const LineSettings line = TakeLineSettings(state_.settings);
  const std::uint32_t maxAttempts =
      static_cast<std::uint32_t>(std::max<std::int32_t>(1, line.MaxReadRetries));
  state_.ReadAttempts = 0;
  int answered = 0;
  do {
    answered = reader_.ReadFrame(source_);
    if (answered == 0) Pause(kRetryPauseMs);
    ++state_.ReadAttempts;
  } while (answered == 0 && state_.ReadAttempts < maxAttempts && state_.LinkRunning != 0);

  // A frame left unanswered because the program is ending is no lost synchronisation.
  if (answered == 0 && Synced() && state_.ExitPending == 0 && state_.LinkRunning != 0) LoseSync();
}

void V24Worker::LoseSync() {
  state_.TncSynced = 0;
  state_.HostLinkUp = 0;
  state_.status.ReportInternalError("TNC no Sync", static_cast<int>(state_.ReadAttempts.load()));
  // A line that has gone away (an adapter pulled, a TCP peer gone) is opened again here.
  ResetPort();
  tones_.Beep(400, 50);
  tones_.Beep(200, 50);
  state_.status.ReportInternalError("TNC noSync", 0);
  events_.PostCommand(kCmdResynchronise);
}

void V24Worker::ResetPort() {
  // A port that the shutdown has closed stays closed.
  if (state_.LinkRunning == 0) return;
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
  while (state_.InitDlgReady == 0 && !Aborted()) Pause(kDialogStepMs);
}

int V24Worker::HostModeTest() {
  port_.FlushInput(&state_.InitAbort);
  port_.SetTimeouts(kWriteTimeout, kTestRead);
  Pause(100);
  port_.WriteUncounted(kTestFrame);
  Pause(200);
  int answer[4];
  for (int& byte : answer) byte = port_.ReadByte();
  // The channel byte is not compared; a byte that did not arrive (-1) is a mismatch.
  const bool hostMode = answer[1] == 0x01 && answer[2] == '1' && answer[3] == 0x00;
  port_.SetTimeouts(kWriteTimeout, kNormalRead);
  return hostMode ? 1 : 0;
}

int V24Worker::Resynchronise() {
  ResetPort();
  port_.SetTimeouts(kWriteTimeout, kProbeRead);
  int last = -1;
  for (int i = 0; i < kResyncTries && !Aborted(); ++i) {
    port_.WriteByte(0x01);  // counted in TxByteTotal
    Pause(kResyncPauseMs);
    last = port_.ReadByte();
    while (last > 0 && !Aborted()) last = port_.ReadByte();
    // A zero byte ends an answer frame: the TNC waits for a new header now.
    if (last == 0) break;
  }
  port_.SetTimeouts(kWriteTimeout, kNormalRead);
  return last == 0 ? 1 : 0;
}

void V24Worker::ResyncTnc() {
  // InitAbort was cleared when the request was queued; an abort since then ends this one.
  state_.HostLinkUp = 0;
  state_.TncSynced = 0;
  state_.SyncBusy = 1;
  port_.ReportNextFailure();
  WaitForDialog();
  while (!Synced() && !Aborted()) {
    events_.InitProgress(kLineResync);
    Resynchronise();
    events_.InitProgress(kLineTestHostMode);
    state_.TncSynced = HostModeTest();
    if (!Synced() && !Aborted()) {
      ResetPortWithPauses();
      state_.TncSynced = HostModeTest();
    }
  }
  FinishSync();
}

void V24Worker::SendSwitchCommand() {
  port_.WriteUncounted(kEscape);
  Pause(100);
  port_.WriteUncounted(kSwitchCmd);
  Pause(100);
}

void V24Worker::SwitchHostModeOn() {
  state_.SyncBusy = 1;
  state_.TncSynced = 0;
  state_.HostLinkUp = 0;
  port_.ReportNextFailure();
  WaitForDialog();
  events_.InitProgress(kLinePortReset);
  ResetPort();
  Pause(100);
  events_.InitProgress(kLineSwitchCmd);
  SendSwitchCommand();
  HostModeTestAndSwitchSteps();
}

void V24Worker::TestAndSwitchHostMode() {
  port_.ReportNextFailure();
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
      // A half-typed terminal-mode line is wiped out before the switch command.
      port_.WriteUncounted(kCleanUp);
      port_.WriteUncounted(kEscapedSwitchCmd);
      state_.TncSynced = HostModeTest();
    }
    if (!Synced() && !Aborted()) {
      events_.InitProgress(kLineResync);
      Resynchronise();
      state_.TncSynced = HostModeTest();
    }
    if (!Synced() && !Aborted()) ResetPortWithPauses();
  }
  FinishSync();
}

void V24Worker::FinishSync() {
  state_.SyncBusy = 0;
  state_.HostLinkUp = state_.TncSynced.load();
  if (Aborted()) {
    events_.InitProgress(kLineAborted);
    return;
  }
  events_.InitProgress(kLineSynced);
  if (state_.InitDlgShowing == 0) events_.PostCommand(kCmdFinishInit);
}

void V24Worker::LeaveHostMode() {
  state_.TncSynced = 0;
  state_.HostLinkUp = 0;
  port_.WriteByte(0x00);
  port_.WriteByte(0x01);
  port_.WriteByte(0x06);
  port_.WriteText(kLeaveCmd);
  state_.HostModeLeft = 1;
}

}  // namespace qvrx
