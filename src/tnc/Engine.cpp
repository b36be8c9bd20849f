/*
 * Simulates a TNC on a serial line, with the time passed in by the caller. Receive queues bytes;
 * Advance handles them and the scheduled tasks in time order, and ProcessByte sends each byte to
 * terminal or host mode. Replies wait in output_ with a due time until TakeOutput fetches them,
 * and NextDeadline says when to call again. Scenario lines run through Apply, at once or from the
 * scheduler, and can act as the remote station or arm a fault for a coming answer. hostMode_
 * decides how input is read and whether the terminal sink is set.
 */
#include "tnc/Engine.h"

#include <algorithm>

namespace tncsim {

namespace {

constexpr std::size_t kTerminalLineLimit = 256;

}  // namespace

// Both sinks hold `this`, so the engine must stay at the same address while tnc_ can call them.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)), tnc_(scheduler_, options_.tnc), commands_(tnc_) {
  tnc_.SetTerminalSink([this](const Answer& a, Time t) { PrintInTerminalMode(a, t); });
  tnc_.SetNoteSink([this](const std::string& text, Time t) { Event(text, t); });
}

// A byte takes ten bit times with its start and stop bits: about 1.04 ms at 9600 baud. A rate of 0
// or less turns the delay off.
Time Engine::ByteTime() const { return options_.baud > 0 ? 10 * kSecond / options_.baud : 0; }

// A byte is due one byte time after its arrival, and no sooner than gap_ after the byte before it.
// With both at 1 ms, three bytes arriving together at 0 are due at 1, 2 and 3 ms.
std::optional<Time> Engine::InputDue() const {
  if (input_.empty()) return std::nullopt;
  Time due = input_.front().arrival + ByteTime();
  if (processedAny_) due = std::max(due, lastProcessed_ + gap_);
  return due;
}

void Engine::Receive(std::string_view bytes, Time now) {
  for (char c : bytes) input_.push_back(InByte{now, static_cast<std::uint8_t>(c)});
  Advance(now);
}

// Both due times are read anew on each pass, since a task or a byte can book further work. On a
// tie the task goes first. A byte is processed with its own due time, not `now`, so a late call
// does not shift the input's timing.
void Engine::Advance(Time now) {
  for (;;) {
    std::optional<Time> task = scheduler_.Next();
    std::optional<Time> in = InputDue();
    if (task && *task <= now && (!in || *task <= *in)) {
      scheduler_.RunOne(now);
      continue;
    }
    if (in && *in <= now) {
      std::uint8_t byte = input_.front().byte;
      input_.pop_front();
      ProcessByte(byte, *in);
      continue;
    }
    break;
  }
}

// Emit queues bytes with rising due times, so the first one not yet due ends the search.
std::string Engine::TakeOutput(Time now) {
  std::string out;
  while (!output_.empty() && output_.front().due <= now) {
    out += output_.front().byte;
    output_.pop_front();
  }
  return out;
}

// The earliest of the next task, the next input byte and the next output byte; nullopt means
// nothing is pending until new input or a new action comes.
std::optional<Time> Engine::NextDeadline() const {
  std::optional<Time> next = scheduler_.Next();
  auto consider = [&next](std::optional<Time> t) {
    if (t && (!next || *t < *next)) next = t;
  };
  consider(InputDue());
  if (!output_.empty()) consider(output_.front().due);
  return next;
}

void Engine::DropOutput() { output_.clear(); }

void Engine::Event(const std::string& text, Time t) {
  TranscriptEntry e;
  e.time = t;
  e.kind = EntryKind::kEvent;
  e.note = text;
  transcript_.Add(std::move(e));
}

void Engine::ProcessByte(std::uint8_t byte, Time t) {
  lastProcessed_ = t;
  processedAny_ = true;
  // During a silence, bytes are recorded but reach neither mode, and they still use up their time
  // on the line.
  if (t < silenceUntil_) {
    transcript_.AddGroupByte(EntryKind::kIgnored, static_cast<char>(byte), t, false);
  } else if (hostMode_) {
    HostByte(byte, t);
  } else {
    TerminalByte(byte, t);
  }
  // Set after the byte was handled, because that byte may have switched the mode. The slow rate
  // applies in terminal mode alone and can't be faster than the line.
  gap_ = !hostMode_ && options_.slowTerminal ? std::max(options_.slowCharTime, ByteTime())
                                             : ByteTime();
}

// ---------------------------------------------------------------- terminal mode

void Engine::TerminalOutput(const std::string& bytes, Time t) {
  for (char c : bytes) transcript_.AddGroupByte(EntryKind::kEcho, c, t, c == '\n');
  Emit(bytes, t);
}

// Connected data is printed as it came, while status and monitor texts get a line end. Other codes
// print nothing.
void Engine::PrintInTerminalMode(const Answer& a, Time t) {
  switch (a.code) {
    case kData:
      TerminalOutput(a.text, t);
      break;
    case kLinkStatus:
    case kMonitorHeader:
    case kMonitorHeaderInfo:
    case kMonitorInfo:
      TerminalOutput(a.text + "\r\n", t);
      break;
    default:
      break;
  }
}

void Engine::TerminalByte(std::uint8_t byte, Time t) {
  transcript_.AddGroupByte(EntryKind::kTerminal, static_cast<char>(byte), t, byte == '\r');
  switch (byte) {
    case 0x1b:
      // ESC opens a command line at the start of an empty line. Anywhere else it goes into the
      // line like other characters.
      if (!commandLine_ && line_.empty()) {
        commandLine_ = true;
        TerminalOutput("* ", t);
        return;
      }
      break;
    case '\r':
      TerminalOutput("\r\n", t);
      TerminalLineDone(t);
      return;
    // CR has already ended the line, so the LF of a CR LF pair must not count as another one.
    case '\n':
      return;
    case 0x08:
    case 0x7f:
      if (!line_.empty()) {
        line_.pop_back();
        // Steps back, overwrites the character with a blank and steps back again.
        TerminalOutput("\b \b", t);
      }
      return;
    case 0x18:  // ^X erases the line
      line_.clear();
      commandLine_ = false;
      TerminalOutput("\r\n", t);
      return;
    default:
      break;
  }
  // In converse mode the 257th character first sends the 256 before it as a frame, without a CR,
  // and then starts a new line.
  if (line_.size() >= kTerminalLineLimit) {
    if (commandLine_) return;  // an over-long command line takes no more characters
    tnc_.SendInfo(0, line_, t);
    line_.clear();
  }
  line_ += static_cast<char>(byte);
  TerminalOutput(byte < 0x20 || byte == 0x7f ? CaretName(byte) : std::string(1, byte), t);
}

void Engine::TerminalLineDone(Time t) {
  std::string line = std::move(line_);
  // A moved-from string has no defined content, so it is cleared before the next line is
  // collected.
  line_.clear();
  bool command = commandLine_;
  commandLine_ = false;
  if (!command) {
    // Converse mode: the line goes out as an unproto frame; a lone CR sends an empty one.
    if (line.empty()) {
      tnc_.SendEmptyUnproto(t);
    } else {
      tnc_.SendInfo(0, line + "\r", t);
    }
    return;
  }
  CommandResult result = commands_.Run(0, line, false, t);
  if ((result.answer.code == kOkText || result.answer.code == kError) &&
      !result.answer.text.empty())
    TerminalOutput(result.answer.text + "\r\n", t);
  // The switch comes after the answer is printed, so that text still goes out in terminal form.
  if (result.hostSwitch == CommandResult::HostSwitch::kEnter) EnterHostMode(t);
}

// ---------------------------------------------------------------- host mode

void Engine::HostByte(std::uint8_t byte, Time t) {
  std::optional<HostFrame> frame = parser_.Push(byte);
  // Nothing is answered until the parser has a whole frame; the bytes before that just add to it.
  if (!frame) return;
  TranscriptEntry e;
  e.time = t;
  e.kind = frame->IsCommand() ? EntryKind::kCommand : EntryKind::kInfo;
  e.channel = frame->channel;
  e.code = frame->code;
  e.payload = frame->payload;
  e.raw = frame->raw;
  transcript_.Add(std::move(e));

  // The extended poll channel lies outside the normal range and is accepted for commands;
  // information sent to it gets the same error as any other bad channel.
  if (frame->channel >= kChannelCount &&
      !(frame->channel == kExtendedPollChannel && frame->IsCommand())) {
    SendAnswer(Answer{frame->channel, kError, "INVALID CHANNEL NUMBER"}, t);
    return;
  }
  if (frame->IsCommand()) {
    CommandResult result = commands_.Run(frame->channel, frame->payload, true, t);
    SendAnswer(result.answer, t);
    // The answer goes out before the mode changes, so the host gets a complete host-mode reply to
    // the command that ends host mode.
    if (result.hostSwitch == CommandResult::HostSwitch::kLeave) LeaveHostMode(t, "JHOST 0");
    return;
  }
  tnc_.SendInfo(frame->channel, frame->payload, t);
  SendAnswer(Answer{frame->channel, kOk, ""}, t);
}

// Encodes an answer and applies the armed faults, each of which is used up once it hits. Losing a
// byte comes last because it shortens the answer; the other two count positions in the full one.
// The transcript keeps the intended text in `payload` and the bytes really sent in `raw`.
void Engine::SendAnswer(const Answer& answer, Time t) {
  std::string bytes = EncodeAnswer(answer);
  std::string note;
  if (corrupt_) {
    // Byte 0 of an answer is the channel and byte 1 the code.
    std::size_t at = corrupt_->first ? 1 : 0;
    note = std::string(corrupt_->first ? "code" : "channel") + " byte " +
           std::to_string(static_cast<unsigned char>(bytes[at])) + " sent as " +
           std::to_string(corrupt_->second);
    bytes[at] = static_cast<char>(corrupt_->second);
    corrupt_.reset();
  }
  // This fault stays armed through other answers until a link status comes. Index 3 hits byte 5 if
  // the answer is that long, and flipping the top bit turns 0x30 into 0xB0.
  if (garbleStatus_ && answer.code == kLinkStatus) {
    // After the channel and code bytes; an index past the text hits the zero byte.
    const std::size_t at = std::min<std::size_t>(2 + *garbleStatus_, bytes.size() - 1);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
    note = "status byte " + std::to_string(at - 2) + " garbled";
    garbleStatus_.reset();
  }
  if (lose_) {
    // A negative index, or one past the end, loses the last byte.
    std::size_t at = *lose_ < 0 || static_cast<std::size_t>(*lose_) >= bytes.size()
                         ? bytes.size() - 1
                         : static_cast<std::size_t>(*lose_);
    if (!note.empty()) note += ", ";
    note += "byte " + std::to_string(at) + " lost";
    bytes.erase(at, 1);
    lose_.reset();
  }
  TranscriptEntry e;
  e.time = t;
  e.kind = EntryKind::kAnswer;
  e.channel = answer.channel;
  e.code = answer.code;
  e.payload = answer.text;
  e.raw = bytes;
  e.note = note;
  transcript_.Add(std::move(e));
  Emit(bytes, t);
}

// Bytes queue behind output still on the line. With 1 ms per byte, t at 8 ms and the last byte due
// at 10 ms, the new ones are due at 11, 12 and so on.
void Engine::Emit(const std::string& bytes, Time t) {
  Time byteTime = ByteTime();
  for (char c : bytes) {
    Time due = std::max(t, lastOutDue_) + byteTime;
    output_.push_back(OutByte{due, c});
    lastOutDue_ = due;
  }
}

void Engine::EnterHostMode(Time t) {
  hostMode_ = true;
  parser_.Reset();
  transcript_.CloseGroups();
  // Without the sink, link and monitor texts are no longer printed between the host-mode answers.
  tnc_.SetTerminalSink(nullptr);
  Event("host mode on", t);
  if (!waitingForHostMode_.empty()) {
    // The waiting lines were written for a clock that starts with host mode, so their times count
    // from this moment.
    scenarioBase_ = t;
    std::vector<ScenarioLine> lines = std::move(waitingForHostMode_);
    waitingForHostMode_.clear();
    for (const ScenarioLine& line : lines) Schedule(line, t, t);
  }
}

void Engine::LeaveHostMode(Time t, const std::string& why) {
  std::string note = "terminal mode (" + why + ")";
  // The partial frame has to be noted before the parser is reset.
  if (!parser_.AtBoundary()) note += ", half-received frame dropped: " + HexDump(parser_.Partial());
  hostMode_ = false;
  parser_.Reset();
  line_.clear();
  commandLine_ = false;
  tnc_.SetTerminalSink([this](const Answer& a, Time when) { PrintInTerminalMode(a, when); });
  Event(note, t);
}

// ---------------------------------------------------------------- scenario actions

std::string Engine::Apply(const Action& a, Time now) {
  if (!a.text.empty()) Event("do: " + a.text, now);
  std::string error;
  switch (a.kind) {
    case ActionKind::kConnect:
      error = tnc_.StationConnect(a.channel, a.call, a.via, now);
      break;
    case ActionKind::kDisconnect:
      error = tnc_.StationDisconnect(a.channel, now);
      break;
    case ActionKind::kSend:
      error = tnc_.StationSend(a.channel, a.data, now);
      break;
    case ActionKind::kMonitor:
      tnc_.Monitor(a.monitor, now);
      break;
    case ActionKind::kLinkReset:
      error = tnc_.StationLinkReset(a.channel, now);
      break;
    case ActionKind::kLinkFailure:
      error = tnc_.StationLinkFailure(a.channel, now);
      break;
    case ActionKind::kSilence: {
      // A new silence can lengthen a running one but not shorten it. If one lasts until 10 s and 8
      // s more are asked for at 5 s, the end moves to 13 s and the task booked for 10 s returns
      // without effect.
      Time end = std::max(silenceUntil_, now + a.duration);
      silenceUntil_ = end;
      scheduler_.At(end, [this](Time t) {
        if (t < silenceUntil_) return;  // a later silence extended this one
        transcript_.CloseGroups();
        Event("silence ends", t);
      });
      break;
    }
    case ActionKind::kCorrupt:
      // The fault waits for an answer; arming it again before then replaces the earlier one.
      corrupt_ = std::make_pair(a.corruptCode, a.value);
      break;
    case ActionKind::kLoseByte:
      lose_ = a.index;
      break;
    case ActionKind::kGarbleStatus:
      garbleStatus_ = a.index;
      break;
    case ActionKind::kTerminal:
      if (hostMode_) {
        LeaveHostMode(now, "fault");
      } else {
        error = "the TNC is already in terminal mode";
      }
      break;
    case ActionKind::kAnswer:
      tnc_.SetAnswerRule(a.call, a.answerRule);
      break;
    case ActionKind::kOnData:
      tnc_.SetDataRule(a.channel, a.dataRule);
      break;
    case ActionKind::kSet:
      if (a.setting == "ack-delay") {
        tnc_.options().ackDelay = a.duration;
      } else if (a.setting == "disc-delay") {
        tnc_.options().discDelay = a.duration;
      } else if (a.setting == "paclen") {
        tnc_.options().paclen = static_cast<std::size_t>(a.value);
      } else if (a.setting == "baud") {
        // Takes effect for bytes timed from now on; output already queued keeps its due times.
        options_.baud = a.value;
      } else if (a.setting == "slow") {
        options_.slowTerminal = a.value != 0;
      } else {
        error = "unknown setting " + a.setting;
      }
      break;
  }
  if (!error.empty()) Event("failed: " + error, now);
  return error;
}

void Engine::RunScheduled(const ScenarioLine& line, Time t) {
  std::string error = Apply(line.action, t);
  (void)error;  // already noted in the transcript
}

// "At" and "every" count from `base`, "after" counts from `now`. A time already past moves up to
// `now`: with base 5 s and at 10 s the line is due at 15 s, or at 20 s if that is the present
// time. The tasks copy the line, since the caller's list may be gone when they run.
void Engine::Schedule(const ScenarioLine& line, Time base, Time now) {
  switch (line.when) {
    case ScenarioLine::When::kNow:
      RunScheduled(line, now);
      break;
    case ScenarioLine::When::kAt:
      scheduler_.At(std::max(base + line.at, now), [this, line](Time t) { RunScheduled(line, t); });
      break;
    case ScenarioLine::When::kAfter:
      scheduler_.At(now + line.at, [this, line](Time t) { RunScheduled(line, t); });
      break;
    case ScenarioLine::When::kEvery: {
      // -1 stands for a repeat without end; otherwise the end time itself still counts.
      Time last = line.until < 0 ? -1 : base + line.until;
      Time first = std::max(base + line.at, now);
      if (last < 0 || first <= last) BookRepeat(line, first, last);
      break;
    }
  }
}

// Each run books the next one, so a repeat has one task pending at a time. With the first run at
// 10 s, a period of 5 s and an end at 20 s, it runs at 10, 15 and 20 s, and 25 s is not booked.
void Engine::BookRepeat(const ScenarioLine& line, Time due, Time last) {
  scheduler_.At(due, [this, line, last](Time t) {
    RunScheduled(line, t);
    if (last < 0 || t + line.period <= last) BookRepeat(line, t + line.period, last);
  });
}

// Immediate lines run in file order even when the scenario waits for host mode; the timed ones are
// held back until EnterHostMode books them.
void Engine::Load(const Scenario& scenario, Time now) {
  bool wait = scenario.clockFromHostMode && !hostMode_;
  if (!wait) scenarioBase_ = now;
  for (const ScenarioLine& line : scenario.lines) {
    if (line.when == ScenarioLine::When::kNow) {
      RunScheduled(line, now);
    } else if (wait) {
      waitingForHostMode_.push_back(line);
    } else {
      Schedule(line, now, now);
    }
  }
  Event(wait ? "scenario loaded, its clock starts with host mode" : "scenario loaded", now);
}

// Just an immediate line can return an error here. A booked one reports its failure in the
// transcript when it runs; its "at" and "every" times count from the scenario's base.
std::string Engine::RunLine(const ScenarioLine& line, Time now) {
  if (line.when == ScenarioLine::When::kNow) return Apply(line.action, now);
  Schedule(line, scenarioBase_, now);
  return "";
}

}  // namespace tncsim
