// The simulated TNC as a pure protocol engine: bytes from the program go in with the time
// they arrived, answer bytes come out with the time they are due. Nothing here sleeps or
// reads a clock, so tests drive it with any times they like.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/HostCommands.h"
#include "tnc/HostFrame.h"
#include "tnc/Scenario.h"
#include "tnc/Scheduler.h"
#include "tnc/Tnc.h"
#include "tnc/Transcript.h"

namespace tncsim {

struct EngineOptions {
  bool slowTerminal = false;  // about 100 ms per terminal-mode character, like a slow TNC
  Time slowCharTime = 100 * kMillisecond;
  int baud = 0;  // 0: no pacing; else every byte takes 10 bit times in each direction
  TncOptions tnc;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});

  // Bytes the program wrote, arriving at `now`; processes whatever is due by then.
  void Receive(std::string_view bytes, Time now);
  // Runs input processing and timed events due at or before `now`, in time order.
  void Advance(Time now);
  // Answer bytes due by `now` (after Advance).
  std::string TakeOutput(Time now);
  // When Advance or TakeOutput next has something to do.
  std::optional<Time> NextDeadline() const;
  // The client went away: bytes not yet written are lost, as on a real line.
  void DropOutput();

  // Runs an action now; returns "" or what went wrong.
  std::string Apply(const Action& action, Time now);
  // Schedules a parsed scenario: settings apply at once, the rest on the scenario clock.
  void Load(const Scenario& scenario, Time now);
  // One control line: runs it now or schedules it ("at" counts on the latest scenario clock).
  std::string RunLine(const ScenarioLine& line, Time now);

  // A line of its own in the transcript (e.g. a client that came or went).
  void Note(const std::string& text, Time now) { Event(text, now); }

  bool HostMode() const { return hostMode_; }
  bool Silent(Time now) const { return now < silenceUntil_; }
  const std::string& PartialFrame() const { return parser_.Partial(); }
  Tnc& tnc() { return tnc_; }
  const Tnc& tnc() const { return tnc_; }
  Transcript& transcript() { return transcript_; }
  const Transcript& transcript() const { return transcript_; }
  EngineOptions& options() { return options_; }

 private:
  struct InByte {
    Time arrival;
    std::uint8_t byte;
  };
  struct OutByte {
    Time due;
    char byte;
  };

  Time ByteTime() const;
  std::optional<Time> InputDue() const;
  void ProcessByte(std::uint8_t byte, Time t);
  void TerminalByte(std::uint8_t byte, Time t);
  void TerminalLineDone(Time t);
  void HostByte(std::uint8_t byte, Time t);
  void SendAnswer(const Answer& answer, Time t);
  void TerminalOutput(const std::string& bytes, Time t);
  void PrintInTerminalMode(const Answer& answer, Time t);
  void Emit(const std::string& bytes, Time t);
  void EnterHostMode(Time t);
  void LeaveHostMode(Time t, const std::string& why);
  void Event(const std::string& text, Time t);
  void Schedule(const ScenarioLine& line, Time base, Time now);
  void BookRepeat(const ScenarioLine& line, Time due, Time last);
  void RunScheduled(const ScenarioLine& line, Time t);

  EngineOptions options_;
  Scheduler scheduler_;
  Tnc tnc_;
  HostCommands commands_;
  Transcript transcript_;
  FrameParser parser_;
  bool hostMode_ = false;

  // Terminal-mode line editor.
  std::string line_;
  bool commandLine_ = false;

  std::deque<InByte> input_;
  Time lastProcessed_ = 0;
  Time gap_ = 0;
  bool processedAny_ = false;
  std::deque<OutByte> output_;
  Time lastOutDue_ = 0;

  // Faults waiting for the next answer.
  Time silenceUntil_ = 0;
  std::optional<std::pair<bool, int>> corrupt_;  // (code byte?, value)
  std::optional<int> lose_;                      // byte index, -1 the last
  std::optional<int> garbleStatus_;              // text byte of the next code 3 answer

  Time scenarioBase_ = 0;
  std::vector<ScenarioLine> waitingForHostMode_;
};

}  // namespace tncsim
