// Drives a tncsim::Engine with a clock of its own: no sleeps, no threads.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "tnc/Engine.h"

namespace tncsim::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// ESC and a terminal-mode command line.
inline std::string Esc(std::string_view line) { return "\x1b" + std::string(line); }

// A frame from the program: channel, code (0 info, 1 command), length - 1, payload.
inline std::string Frame(int channel, int code, std::string_view payload) {
  return Bytes({channel, code, static_cast<int>(payload.size()) - 1}) + std::string(payload);
}

// An answer with text (codes 1-5): channel, code, text, zero byte.
inline std::string TextAnswer(int channel, int code, std::string_view text) {
  return Bytes({channel, code}) + std::string(text) + std::string(1, '\0');
}

// An answer with data (codes 6, 7): channel, code, length - 1, data.
inline std::string DataAnswer(int channel, int code, std::string_view data) {
  return Bytes({channel, code, static_cast<int>(data.size()) - 1}) + std::string(data);
}

inline std::string Ok(int channel) { return Bytes({channel, 0}); }

inline EngineOptions FixedClockOptions() {
  EngineOptions options;
  options.tnc.clockStart = CivilToSeconds(CivilTime{2004, 3, 5, 12, 34, 56});
  return options;
}

struct Harness {
  explicit Harness(EngineOptions options = FixedClockOptions()) : engine(options) {}

  // Bytes from the program at the current time; returns what the TNC answered by then.
  std::string Feed(std::string_view bytes) {
    engine.Receive(bytes, now);
    return engine.TakeOutput(now);
  }
  std::string Cmd(int channel, std::string_view text) { return Feed(Frame(channel, 1, text)); }
  std::string Info(int channel, std::string_view data) { return Feed(Frame(channel, 0, data)); }
  // Lets simulated time pass and returns what came out meanwhile.
  std::string Wait(double seconds) {
    now += static_cast<Time>(seconds * kSecond);
    engine.Advance(now);
    return engine.TakeOutput(now);
  }
  void EnterHostMode() {
    Feed(Esc("JHOST 1\r"));
    ASSERT_TRUE(engine.HostMode());
  }
  // A control line, as typed at the simulator's stdin.
  void Do(std::string_view line) {
    std::optional<ScenarioLine> parsed;
    std::string error;
    ASSERT_TRUE(ParseScenarioLine(line, 1, "", nullptr, &parsed, nullptr, &error)) << error;
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(engine.RunLine(*parsed, now), "") << line;
  }
  std::vector<TranscriptEntry> Entries(EntryKind kind) const {
    std::vector<TranscriptEntry> out;
    for (const TranscriptEntry& e : engine.transcript().Entries()) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }

  Engine engine;
  Time now = 0;
};

}  // namespace tncsim::test
