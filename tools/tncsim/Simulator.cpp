/*
 * Runs a TNC engine behind a pty or TCP line on a thread of its own while other threads drive and
 * observe it. Each round of the thread advances the engine, writes its answer bytes to the line,
 * sleeps in ppoll until a descriptor or engine deadline is due, then feeds received bytes back in.
 * Station and fault methods build an Action and pass it through Run, while scenario lines go
 * through Control; both change the engine under mutex_ and then write to a pipe that ends the
 * thread's sleep. Observers take the same mutex, and the waiting ones sleep on a condition
 * variable that the transcript's listener notifies.
 */
#include "tncsim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tnc/TncClock.h"

namespace tncsim {

namespace {

// Counted on the simulator clock, so at clockSpeed 10 the pause lasts 2 ms of wall time. Without
// it a pty with no open slave would end each poll at once and the thread would spin.
constexpr Time kHangupRetry = 20 * kMillisecond;

// Applied while options_ is initialised, because engine_ is built from options_.engine and must
// already find the clock start in it.
SimulatorOptions Prepared(SimulatorOptions options) {
  if (options.clockFromSystem) options.engine.tnc.clockStart = LocalClockStart();
  return options;
}

const char kHelp[] =
    "scenario lines (connect, disconnect, send, sendraw, bell, sendfile, sendbin, monitor, "
    "linkreset, linkfailure, silence, corrupt, lose-byte, terminal, answer, on-data, set; "
    "optionally after 'at T', 'after T' or 'every P [from T] [until T]'), load FILE, status, "
    "quit";

std::string ChannelText(int channel) { return std::to_string(channel); }

}  // namespace

// The listener uses changed_, which is declared before engine_ and so outlives it. The captured
// this stays valid because the class can't be copied or moved.
Simulator::Simulator(SimulatorOptions options)
    : options_(Prepared(std::move(options))),
      start_(std::chrono::steady_clock::now()),
      engine_(options_.engine) {
  engine_.transcript().SetMemoryLimit(options_.transcriptMemoryLimit);
  engine_.transcript().SetListener([this] { changed_.notify_all(); });
}

Simulator::~Simulator() { Stop(); }

// Microseconds since construction, multiplied by the clock speed: 2 s of wall time at speed 10
// gives 20,000,000. A speed of 0 or less counts as 1. It reads only values fixed at construction,
// so it needs no lock.
Time Simulator::Now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
             .count() *
         std::max(1, options_.clockSpeed);
}

bool Simulator::StartPty(std::string* error) {
  std::string message;
  std::unique_ptr<LinePort> port = LinePort::OpenPty(options_.linkPath, &message);
  if (!port) {
    if (error != nullptr) *error = message;
    return false;
  }
  return Start(std::move(port), error);
}

bool Simulator::StartTcp(int tcpPort, std::string* error) {
  std::string message;
  std::unique_ptr<LinePort> port = LinePort::ListenTcp(tcpPort, &message);
  if (!port) {
    if (error != nullptr) *error = message;
    return false;
  }
  return Start(std::move(port), error);
}

// Everything the thread uses without a lock (pipe, control_, port_) must be in place before the
// thread is created. The check for a running thread comes first, because replacing port_ would
// pull the line from under it. On failure no thread is started.
bool Simulator::Start(std::unique_ptr<LinePort> port, std::string* error) {
  auto fail = [error](const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  if (thread_.joinable()) return fail("the simulator is already running");
  if (!options_.transcriptPath.empty()) {
    std::string message;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!engine_.transcript().OpenFile(options_.transcriptPath, &message)) return fail(message);
  }
  int pipeFds[2];
  // Both ends must be non-blocking: Serve empties the pipe by reading until a read fails, and a
  // wake-up must return at once when the pipe is full.
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    return fail(std::string("pipe: ") + std::strerror(errno));
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  if (!options_.controlPath.empty()) {
    std::string message;
    control_ = ControlSocket::Listen(options_.controlPath, &message);
    if (!control_) return fail(message);
  }
  port_ = std::move(port);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.Note("listening on " + port_->Name(), Now());
  }
  // Cleared before the thread exists, since Serve tests it first and would return immediately
  // after an earlier Stop.
  stop_ = false;
  thread_ = std::thread(&Simulator::Serve, this);
  return true;
}

// The flag is set before the wake-up byte, so the thread sees it when its poll returns.
// Descriptors and port are released only after the join, as the thread uses them until then.
// mutex_ must not be held across the join, because the thread may need it to finish its round. A
// thread can't join itself, so this must not run on the simulator's own thread.
void Simulator::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    char c = 0;
    if (write(wakeWrite_, &c, 1) < 0) {
      // The pipe is full, so the thread wakes anyway.
    }
    thread_.join();
  }
  control_.reset();
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
  port_.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  engine_.transcript().CloseGroups();
}

std::string Simulator::SlavePath() const { return port_ ? port_->Name() : ""; }
int Simulator::TcpPort() const { return port_ ? port_->TcpPort() : 0; }

void Simulator::SetQuitHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  quitHandler_ = std::move(handler);
}

// ---------------------------------------------------------------- the thread

void Simulator::Serve() {
  // mutex_ is taken only around engine calls, never during line I/O, the poll or the control
  // callback, so a slow line doesn't hold up the other threads.
  std::string pending;  // answer bytes the line has not taken yet
  Time hangupUntil = 0;
  char buffer[4096];
  while (!stop_) {
    Time now = Now();
    std::optional<Time> next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      engine_.Advance(now);
      pending += engine_.TakeOutput(now);
      next = engine_.NextDeadline();
    }
    bool tcp = port_->IsTcp();
    bool hungUp = !tcp && now < hangupUntil;
    int fd = port_->DataFd();
    bool clientGone = false;
    if (tcp && fd < 0) pending.clear();  // nobody there: the bytes are lost
    // A short write removes only the bytes taken; the rest stays in pending for a later round.
    // EAGAIN and EINTR keep everything. MSG_NOSIGNAL turns a write to a closed TCP connection into
    // an error instead of a SIGPIPE that would end the process.
    if (!pending.empty() && fd >= 0 && !hungUp) {
      ssize_t n = tcp ? send(fd, pending.data(), pending.size(), MSG_NOSIGNAL)
                      : write(fd, pending.data(), pending.size());
      if (n > 0) {
        pending.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        if (tcp) clientGone = true;
        pending.clear();
      }
    }

    std::vector<pollfd> fds;
    fds.push_back(pollfd{wakeRead_, POLLIN, 0});
    // Slot 0 belongs to the wake pipe, so an index of 0 means that the descriptor isn't polled
    // this round.
    std::size_t dataIndex = 0, listenIndex = 0;
    if (fd >= 0 && !hungUp && !clientGone) {
      dataIndex = fds.size();
      short events = POLLIN;
      // Asked for only while bytes are waiting; an idle line is nearly always writable and would
      // end every poll at once.
      if (!pending.empty()) events |= POLLOUT;
      fds.push_back(pollfd{fd, events, 0});
    }
    // The listener is watched only while there is no client, so a second client stays in the
    // backlog until the first has gone.
    if (tcp && fd < 0) {
      listenIndex = fds.size();
      fds.push_back(pollfd{port_->ListenFd(), POLLIN, 0});
    }
    std::size_t watchIndex = 0;
    if (port_->WatchFd() >= 0) {
      watchIndex = fds.size();
      fds.push_back(pollfd{port_->WatchFd(), POLLIN, 0});
    }
    std::size_t controlIndex = control_ ? control_->AddPollFds(fds) : 0;

    // Sleeps at most one simulated second, less if a deadline or the end of a hang-up pause is
    // nearer; an overdue deadline gives 0. With a deadline 350,000 µs away at speed 10, the wait
    // becomes 35,000 µs, which is 0 s and 35,000,000 ns in ts.
    Time wait = kSecond;
    if (next) wait = std::min(wait, std::max<Time>(0, *next - now));
    if (hungUp) wait = std::min(wait, hangupUntil - now);
    if (clientGone) wait = 0;
    wait /= std::max(1, options_.clockSpeed);  // on the wall clock
    timespec ts{static_cast<time_t>(wait / kSecond), static_cast<long>(wait % kSecond) * 1000};
    // After EINTR no descriptor is marked ready, so the round does nothing and the loop starts
    // again. Other errors end the thread, which Stop can still join.
    if (ppoll(fds.data(), fds.size(), &ts, nullptr) < 0 && errno != EINTR) break;

    if (fds[0].revents & POLLIN) {
      while (read(wakeRead_, buffer, sizeof buffer) > 0) {
      }
    }
    // Any event leads to a read, including hang-up and error, because the read's result tells them
    // apart. If only POLLOUT was reported, the read gives EAGAIN and nothing changes.
    if (dataIndex != 0 && fds[dataIndex].revents != 0) {
      std::string received;
      // Reads until nothing is left, which relies on fd being non-blocking. Bytes that arrived
      // before an end of file or error are kept and still reach the engine below.
      for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          received.append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          if (tcp) {
            clientGone = true;
          } else {
            hangupUntil = Now() + kHangupRetry;  // nobody has the slave open
          }
        }
        break;
      }
      if (!received.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        engine_.Receive(received, Now());
      }
    }
    // Comes after the received bytes are handed over, so a client's last input is still processed,
    // while answers it can no longer read are discarded. With the client closed, the next round
    // polls the listener again.
    if (clientGone) {
      std::lock_guard<std::mutex> lock(mutex_);
      engine_.DropOutput();
      engine_.Note("client disconnected", Now());
      pending.clear();
      port_->CloseClient();
    }
    if (watchIndex != 0 && (fds[watchIndex].revents & POLLIN)) {
      std::vector<std::string> notes = port_->HandleWatch();
      std::lock_guard<std::mutex> lock(mutex_);
      for (const std::string& note : notes) engine_.Note(note, Now());
    }
    if (listenIndex != 0 && (fds[listenIndex].revents & POLLIN) && port_->AcceptClient()) {
      std::lock_guard<std::mutex> lock(mutex_);
      engine_.Note("client connected", Now());
    }
    // Control takes mutex_ itself and the mutex isn't recursive, so it must not be held here.
    // Errors and replies are joined into one line to keep to one reply line per command; an empty
    // reply becomes a plain "ok".
    if (control_) {
      control_->Serve(fds, controlIndex, [this](const std::string& line) {
        std::string reply;
        std::string error = Control(line, &reply);
        if (!error.empty()) return "error: " + JoinLines(error);
        return reply.empty() ? std::string("ok") : "ok " + JoinLines(reply);
      });
    }
  }
}

// ---------------------------------------------------------------- control

// Engine changes can move its next deadline; the thread then recomputes its wait.
void Simulator::Wake() {
  // Without a running thread there is no pipe and nothing to wake; the change is already in the
  // engine, and Serve asks for the deadline when it starts.
  if (wakeWrite_ < 0) return;
  char c = 0;
  if (write(wakeWrite_, &c, 1) < 0) {
    // A full pipe wakes the thread as well.
  }
}

// The lock is released before the wake-up, so the thread doesn't wake just to wait for the mutex.
// It is woken even if the action was refused, which costs one extra round.
std::string Simulator::Run(const Action& action) {
  std::string error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error = engine_.Apply(action, Now());
  }
  Wake();
  return error;
}

std::string Simulator::Control(std::string_view text, std::string* reply) {
  std::string line = Trim(text);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::vector<std::string> words = SplitWords(line);
  if (words.empty()) return "";
  std::string verb = words[0];
  if (EqualsNoCase(verb, "load")) {
    if (words.size() < 2) return "load needs a file name";
    // Takes all that follows the four letters of the verb, not words[1], so a file name may
    // contain spaces: "load my test.txt" loads "my test.txt".
    return LoadScenario(Trim(line.substr(4)));
  }
  if (EqualsNoCase(verb, "status")) {
    if (reply != nullptr) *reply = Status();
    return "";
  }
  if (EqualsNoCase(verb, "help")) {
    if (reply != nullptr) *reply = kHelp;
    return "";
  }
  if (EqualsNoCase(verb, "quit")) {
    // The handler is copied under the lock but called without it, so it may call methods that take
    // mutex_.
    std::function<void()> handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handler = quitHandler_;
    }
    if (handler) handler();
    return "";
  }
  std::optional<ScenarioLine> parsed;
  std::string error;
  if (!ParseScenarioLine(line, 0, "", nullptr, &parsed, nullptr, &error)) return error;
  // A line that parses but holds nothing to run counts as done.
  if (!parsed) return "";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error = engine_.RunLine(*parsed, Now());
  }
  Wake();
  return error;
}

// The file is read and parsed before the lock is taken, so the line is served meanwhile, and a
// scenario with errors leaves the engine as it was.
std::string Simulator::LoadScenario(const std::string& path) {
  Scenario scenario;
  std::string errors;
  if (!LoadScenarioFile(path, &scenario, &errors)) return errors;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.Load(scenario, Now());
  }
  Wake();
  return "";
}

std::string Simulator::LoadScenarioText(std::string_view text, const std::string& baseDir) {
  Scenario scenario;
  std::string errors;
  if (!ParseScenario(text, baseDir, &scenario, &errors)) return errors;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.Load(scenario, Now());
  }
  Wake();
  return "";
}

// ---------------------------------------------------------------- stations and faults

namespace {

// The text is worded like a scenario line, while the values to act on travel in the other fields,
// which callers fill in as the kind requires.
Action MakeAction(ActionKind kind, int channel, std::string text) {
  Action a;
  a.kind = kind;
  a.channel = channel;
  a.text = std::move(text);
  return a;
}

// The first entry brings the keyword and later ones a comma: {"A", "B"} gives " via A,B", and an
// empty list gives "".
std::string ViaText(const std::vector<std::string>& via) {
  std::string text;
  for (const std::string& digi : via) text += (text.empty() ? " via " : ",") + digi;
  return text;
}

}  // namespace

std::string Simulator::Connect(int channel, const std::string& call,
                               const std::vector<std::string>& via) {
  Action a = MakeAction(ActionKind::kConnect, channel,
                        "connect " + ChannelText(channel) + " " + call + ViaText(via));
  // Only the fields are put in upper case; the text keeps the caller's spelling.
  a.call = ToUpper(call);
  for (const std::string& digi : via) a.via.push_back(ToUpper(digi));
  return Run(a);
}

std::string Simulator::Disconnect(int channel) {
  return Run(MakeAction(ActionKind::kDisconnect, channel, "disconnect " + ChannelText(channel)));
}

std::string Simulator::Send(int channel, const std::string& bytes) {
  Action a = MakeAction(ActionKind::kSend, channel,
                        "sendraw " + ChannelText(channel) + " " + QuoteBytes(bytes));
  a.data = bytes;
  return Run(a);
}

std::string Simulator::SendLine(int channel, const std::string& text) {
  return Send(channel, text + "\r");
}

std::string Simulator::SendBell(int channel) { return Send(channel, "\a"); }

// The file is read on the caller's thread without the lock. An empty file is reported as an error
// and no action reaches the engine.
std::string Simulator::SendFile(int channel, const std::string& path, bool text) {
  Action a = MakeAction(ActionKind::kSend, channel,
                        (text ? "sendfile " : "sendbin ") + ChannelText(channel) + " " + path);
  std::string error;
  if (!ReadStationFile(path, text, &a.data, &error)) return error;
  if (a.data.empty()) return "the file " + path + " is empty";
  return Run(a);
}

std::string Simulator::Monitor(const MonitorFrame& frame) {
  Action a = MakeAction(ActionKind::kMonitor, 0, "monitor " + MonitorHeaderText(frame));
  a.monitor = frame;
  if (frame.info.size() > 256) return "monitored information longer than 256 bytes";
  return Run(a);
}

std::string Simulator::LinkReset(int channel) {
  return Run(MakeAction(ActionKind::kLinkReset, channel, "linkreset " + ChannelText(channel)));
}

std::string Simulator::LinkFailure(int channel) {
  return Run(MakeAction(ActionKind::kLinkFailure, channel, "linkfailure " + ChannelText(channel)));
}

std::string Simulator::SetAnswer(const std::string& call, const AnswerRule& rule) {
  Action a = MakeAction(ActionKind::kAnswer, 0, "answer " + call);
  a.call = call;
  a.answerRule = rule;
  return Run(a);
}

// Channel 0 is refused here, although StationReceived and ChannelState accept it.
std::string Simulator::SetOnData(int channel, const DataRule& rule) {
  if (channel < 1 || channel >= kChannelCount) return "no channel " + ChannelText(channel);
  Action a = MakeAction(ActionKind::kOnData, channel, "on-data " + ChannelText(channel));
  a.dataRule = rule;
  return Run(a);
}

std::string Simulator::Silence(double seconds) {
  // Written as a negated comparison so that NaN is refused too. The upper limit keeps the
  // conversion to Time in range; 2.5 s becomes 2,500,000.
  if (!(seconds >= 0) || seconds > 1e6) return "silence needs a number of seconds";
  Action a = MakeAction(ActionKind::kSilence, 0, "silence " + std::to_string(seconds));
  a.duration = static_cast<Time>(seconds * kSecond);
  return Run(a);
}

std::string Simulator::CorruptNextChannel(int value) {
  Action a = MakeAction(ActionKind::kCorrupt, 0, "corrupt channel " + std::to_string(value));
  // Only the low byte is used, so 260 becomes 4 and -1 becomes 255, while the text shows the
  // number as given.
  a.value = value & 0xff;
  return Run(a);
}

std::string Simulator::CorruptNextCode(int value) {
  Action a = MakeAction(ActionKind::kCorrupt, 0, "corrupt code " + std::to_string(value));
  a.corruptCode = true;
  a.value = value & 0xff;
  return Run(a);
}

std::string Simulator::LoseNextByte(int index) {
  Action a = MakeAction(ActionKind::kLoseByte, 0, "lose-byte " + std::to_string(index));
  a.index = index;
  return Run(a);
}

std::string Simulator::GarbleNextStatus(int index) {
  Action a = MakeAction(ActionKind::kGarbleStatus, 0, "garble-status " + std::to_string(index));
  a.index = index;
  return Run(a);
}

std::string Simulator::DropToTerminalMode() {
  return Run(MakeAction(ActionKind::kTerminal, 0, "terminal"));
}

// ---------------------------------------------------------------- observation

std::vector<TranscriptEntry> Simulator::Transcript() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_.transcript().Entries();
}

std::vector<TranscriptEntry> Simulator::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<TranscriptEntry> frames;
  for (const TranscriptEntry& e : engine_.transcript().Entries()) {
    if (e.IsFrame()) frames.push_back(e);
  }
  return frames;
}

// done runs with mutex_ held, so it must not call Simulator methods that lock it. It is checked at
// once, after each transcript notification and at the timeout; the mutex is free while waiting.
// The timeout is wall time, unaffected by clockSpeed.
bool Simulator::WaitFor(const std::function<bool(const std::vector<TranscriptEntry>&)>& done,
                        std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(engine_.transcript().Entries()); });
}

bool Simulator::WaitForCommand(const std::string& payload, std::chrono::milliseconds timeout,
                               std::size_t from) const {
  return WaitFor(
      [&](const std::vector<TranscriptEntry>& entries) {
        for (std::size_t i = from; i < entries.size(); ++i) {
          if (entries[i].kind == EntryKind::kCommand && entries[i].payload == payload) return true;
        }
        return false;
      },
      timeout);
}

// Woken by the same transcript notifications as WaitFor, so a mode change is seen at the next
// notification or, at the latest, when the timeout ends.
bool Simulator::WaitForHostMode(bool on, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return engine_.HostMode() == on; });
}

bool Simulator::InHostMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_.HostMode();
}

std::string Simulator::StationReceived(int channel) const {
  if (channel < 0 || channel >= kChannelCount) return "";
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_.tnc().StationReceived(channel);
}

LinkState Simulator::ChannelState(int channel) const {
  if (channel < 0 || channel >= kChannelCount) return LinkState::kIdle;
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_.tnc().State(channel);
}

// Reads the engine directly under one lock, so all fields describe the same moment; calling
// InHostMode or ChannelState here would lock mutex_ twice. The result is one line such as
// "mode=host partial=2 mycall=- ch1=idle", with silent and partial present only when they apply.
std::string Simulator::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Time now = Now();
  const Tnc& tnc = engine_.tnc();
  std::string text = std::string("mode=") + (engine_.HostMode() ? "host" : "terminal");
  if (engine_.Silent(now)) text += " silent";
  if (!engine_.PartialFrame().empty())
    text += " partial=" + std::to_string(engine_.PartialFrame().size());
  text += " mycall=" + (tnc.MyCall().empty() ? std::string("-") : tnc.MyCall());
  for (int ch = 1; ch <= kLinkChannels; ++ch) {
    text += " ch" + ChannelText(ch) + "=";
    switch (tnc.State(ch)) {
      case LinkState::kIdle:
        text += "idle";
        break;
      case LinkState::kSetup:
        text += "setup:" + tnc.RemoteText(ch);
        break;
      case LinkState::kConnected:
        text += "connected:" + tnc.RemoteText(ch);
        break;
      case LinkState::kDisconnecting:
        text += "disconnecting:" + tnc.RemoteText(ch);
        break;
    }
  }
  return text;
}

}  // namespace tncsim
