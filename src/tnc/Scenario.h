// Scenario lines: what the simulated stations and the faults do, and when. The same grammar
// serves scenario files and the control interface (README.md describes it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/Text.h"
#include "tnc/Tnc.h"

namespace tncsim {

enum class ActionKind {
  kConnect,       // a station connects to us
  kDisconnect,    // the station on a channel disconnects
  kSend,          // the station on a channel sends data
  kMonitor,       // a frame of other stations' traffic
  kLinkReset,     // the station resets the link
  kLinkFailure,   // the link breaks down (retries exhausted)
  kSilence,       // the TNC reads but answers nothing for a while
  kCorrupt,       // the next answer goes out with a wrong channel or code byte
  kLoseByte,      // one byte of the next answer is lost
  kGarbleStatus,  // one byte of the next link status message has its top bit flipped
  kTerminal,      // the TNC falls back to terminal mode
  kAnswer,        // how a station answers our connect
  kOnData,        // what a station does with the data we send
  kSet,           // a simulator setting
};

bool IsSetting(ActionKind kind);  // answer, on-data, set: applied at once when loaded

struct Action {
  ActionKind kind = ActionKind::kSend;
  int channel = 0;  // connect: 0 means the lowest free channel
  std::string call;
  std::vector<std::string> via;
  std::string data;
  MonitorFrame monitor;
  Time duration = 0;
  bool corruptCode = false;  // kCorrupt: false the channel byte, true the code byte
  int value = 0;             // kCorrupt: the byte sent instead; kSet: a number
  int index = -1;            // kLoseByte: which byte, -1 the last; kGarbleStatus: text byte
  AnswerRule answerRule;
  DataRule dataRule;
  std::string setting;  // kSet: ack-delay, disc-delay, paclen, baud, slow
  std::string text;     // the line as written, for the transcript
};

struct ScenarioLine {
  int line = 0;
  enum class When { kNow, kAt, kAfter, kEvery } when = When::kNow;
  Time at = 0;      // kAt: on the scenario clock; kAfter: from now (control lines)
  Time period = 0;  // kEvery
  Time until = -1;  // kEvery: last time on the scenario clock, -1 for ever
  Action action;
};

struct Scenario {
  std::vector<ScenarioLine> lines;
  bool clockFromHostMode = false;  // "clock hostmode": times count from host-mode entry
};

// Parses one line. Returns false with *error on a mistake; *out stays empty for blank and
// comment lines. `previous` is the time of the previous timed line, for "after" in files
// (nullptr: "after" counts from the moment the line runs). Relative file names are taken
// from `baseDir`.
bool ParseScenarioLine(std::string_view text, int lineNo, const std::string& baseDir,
                       Time* previous, std::optional<ScenarioLine>* out, bool* clockHostMode,
                       std::string* error);

// Parses a whole scenario; errors are collected as "line N: ..." one per line.
bool ParseScenario(std::string_view text, const std::string& baseDir, Scenario* out,
                   std::string* errors);
bool LoadScenarioFile(const std::string& path, Scenario* out, std::string* errors);

// A file's bytes as a station sends them: with text set, LF and CR LF line ends become CR.
bool ReadStationFile(const std::string& path, bool text, std::string* out, std::string* error);

}  // namespace tncsim
