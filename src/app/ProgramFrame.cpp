#include "app/ProgramFrame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "control/MyCallCommand.h"
#include "control/SettingsStore.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "files/CallsignList.h"
#include "hostlink/Port.h"
#include "platform/Thread.h"
#include "session/Capture.h"

namespace qvrx {

namespace {

struct DataFileNotice {
  const char* file;
  const char* text;
};

constexpr DataFileNotice kDataFiles[] = {
    {"QVRX.CON", "HINWEIS:\nDie Connectliste ist nicht verfügbar!\n\n"},
    {"QVRX.USR", "HINWEIS:\nDie Rufzeichenliste ist nicht verfügbar!\n\n"},
    {"HOSTMODE.HLP", "HINWEIS:\nDie Hostmode-Hilfedatei ist nicht verfügbar!\n\n"},
    {"QVRX.RMI", "HINWEIS:\nDie Remote-Infodatei (Fernsteuerbefehl //I) ist nicht verfügbar!\n\n"},
    {"QVRX.RMH", "HINWEIS:\nDie Hilfedatei (Fernsteuerbefehl //H) ist nicht verfügbar!\n\n"},
};

// A callsign insert cut off before its rename leaves the new list beside the old one, which is
// still whole; the next insert starts from the list. The list's copy QVRXUSR.$$$ stays.
void RemoveInsertLeftover() {
  struct stat st;
  if (::lstat(kCallsignNewFile, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(kCallsignNewFile);
}

}  // namespace

int ChooseCurrentChannel(const Settings& settings) {
  int current = 0;
  for (int ch = 4; ch >= 1; --ch) {
    if (settings.Channel[ch].FrameShown != 0) current = ch;
  }
  return current;
}

ProgramFrame::ProgramFrame(ProgramState& state, Prompts& prompts, FrameHost& host, Port& port,
                           WorkerEntry worker, Sleeper& sleeper, ExtSettingsRef ext)
    : state_(state),
      prompts_(prompts),
      host_(host),
      port_(port),
      ext_(ext),
      workerEntry_(std::move(worker)),
      sleeper_(sleeper) {
  port_.SetResumeWorker([this] { ResumeWorker(); });
}

ProgramFrame::~ProgramFrame() {
  // Normally Shutdown has ended the worker; otherwise it is stopped here, and joined before
  // the port's hook to this frame goes.
  StopWorker();
  if (worker_) worker_->Join();
  port_.SetResumeWorker(nullptr);
}

void ProgramFrame::StopWorker() {
  ProgramState& s = state_;
  s.LinkRunning = false;
  s.InitAbort = true;  // a synchronisation still looking for the TNC gives up
  s.TxQueue.StopConsumer();
  s.TxQueue.InterruptWaits();
}

void ProgramFrame::ResumeWorker() {
  if (worker_ && worker_->Id() != -1 && !worker_->Started()) worker_->Resume();
}

bool ProgramFrame::Startup() {
  ProgramState& s = state_;
  // Buffers, flags and the per-channel start values come with the state object; the shared
  // transfer buffer is reserved once here.
  s.V24Alive = s.MonitorAlive = s.SessionsAlive = false;
  s.RemoteEcho = true;
  s.editTransferBuffer.reserve(kTransferBufferSize);

  if (!host_.InitWindowSystem()) {
    s.status.ReportInternalError("main.WinInitialize failed.", 0);
    return false;
  }
  prompts_.BusyPointer(true);

  if (!host_.CreateControlWindow()) {
    s.status.ReportInternalError("WinCreateStdWindow failed.", 0);
    prompts_.BusyPointer(false);
    return false;
  }

  s.LinkRunning = true;
  worker_ = std::make_unique<SuspendedThread>(workerEntry_, kV24StackSize, "V24thread");
  if (worker_->Id() == -1) {
    s.status.ReportInternalError("V24thread.beginthread failed.", 0);
  } else if (!worker_->SetTimeCritical()) {
    s.status.ReportInternalError("main.DosSetPriority failed.", 0);
  }

  host_.CreateEditorWindow();

  RemoveInsertLeftover();
  if (LoadSettings(s, prompts_, host_.Windows(), ext_) == 0) {
    prompts_.FirstRunPortParameters(s.settings);
    std::string call;
    // Asked until the entry has 4 characters, unless the program is being ended meanwhile.
    do {
      call.clear();
      if (!prompts_.LineInput("MYCALL eingeben", call)) call.clear();
    } while (Utf8Length(call) < kMyCallMinChars && s.KeepRunning);
    s.settings.MyCall = Utf8Prefix(call, kMyCallMaxChars);
  }

  if (!host_.CreateSessionWindows())
    s.status.ReportInternalError("Sess_thread.beginthread failed.", 0);
  if (!host_.CreateMonitorWindow())
    s.status.ReportInternalError("mon_thread.beginthread failed.", 0);

  if (port_.Open(&prompts_) == 1) {
    ResumeWorker();
    host_.StartTncInitialisation();
  }

  s.CurrentChannel = ChooseCurrentChannel(s.settings);
  host_.ShowCurrentChannel(s.CurrentChannel);

  host_.SetMenuBarStates();
  prompts_.BusyPointer(false);

  for (const auto& notice : kDataFiles) {
    if (!FileExists(notice.file)) prompts_.Message(notice.file, notice.text, BoxIcon::Error);
  }
  return true;
}

void ProgramFrame::Run() { host_.RunMessageLoop(); }

int ProgramFrame::Shutdown() {
  ProgramState& s = state_;
  port_.Close();

  // Logfiles and captures still open are closed as the close command would.
  for (int ch = 0; ch < kChannels; ++ch) {
    if (s.channels[ch].LogActive) EndCapture(s, ch);
  }
  // Writes that failed since the last tick still get their box (or, unattended, their line).
  for (const WriteFailure& f : s.WriteFailures.Take()) ShowWriteError(prompts_, f.file, f.error);

  // LinkRunning drops, the abort is raised and the queue wakes the worker.
  StopWorker();

  host_.CloseChannelWindows();

  for (int i = 0; i < waitSteps_; ++i) {
    host_.ProcessPendingEvents();
    if (!s.V24Alive && !s.MonitorAlive && !s.SessionsAlive) break;
    sleeper_.Pause(waitStepMs_);
  }
  if (s.V24Alive || s.MonitorAlive || s.SessionsAlive) {
    char text[128];
    std::snprintf(text, sizeof text, "V24-Thread: %d,  Monitor: %d,  Sessions: %d",
                  s.V24Alive.load(), s.MonitorAlive.load(), s.SessionsAlive.load());
    prompts_.Message("Hinweis: Thread-Infoflags z.T. noch aktiv !", text, BoxIcon::Warning);
  }
  // The worker uses the state, the port and the windows' event sink: it is joined before any
  // of them goes, however long it takes after the notice. A reset it made while ending is
  // closed again.
  if (worker_) worker_->Join();
  port_.Close();

  host_.DestroyControlWindow();
  return 0;
}

}  // namespace qvrx
