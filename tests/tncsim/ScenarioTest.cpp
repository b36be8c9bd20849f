// The scenario grammar: parsing, errors with line numbers, and timing on the scenario clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "support/TempDir.h"
#include "tnc/Scenario.h"

namespace tncsim::test {
namespace {

using qvrx::test::TempDir;

// Checks scenario text in two stages: first what the parser makes of it, then what the engine does
// with the result over simulated time. The parse tests look at the fields of ScenarioLine, at
// error texts and at the demo scenarios; ParseOne serves them with a single parsed line, or a
// default one after a failed parse so that the remaining checks can still run. The run tests parse
// a scenario, hand it to Engine::Load with the harness time, and move on with Wait. They read the
// outcome through host commands, the link state or the transcript, and their waits stop just
// before and just after an action is due.
ScenarioLine ParseOne(const std::string& text, const std::string& baseDir = "") {
  Scenario scenario;
  std::string errors;
  EXPECT_TRUE(ParseScenario(text, baseDir, &scenario, &errors)) << errors;
  EXPECT_EQ(scenario.lines.size(), 1u);
  return scenario.lines.empty() ? ScenarioLine() : scenario.lines[0];
}

TEST(ScenarioParse, ActionsAndTheirFields) {
  ScenarioLine l = ParseOne("at 2.0 connect 1 dl2bbb via DL3CCC,DL4DDD");
  EXPECT_EQ(l.when, ScenarioLine::When::kAt);
  EXPECT_EQ(l.at, 2 * kSecond);
  EXPECT_EQ(l.action.kind, ActionKind::kConnect);
  EXPECT_EQ(l.action.channel, 1);
  EXPECT_EQ(l.action.call, "DL2BBB");
  EXPECT_EQ(l.action.via, (std::vector<std::string>{"DL3CCC", "DL4DDD"}));

  // One blank separates the channel from the text, so two of the three blanks remain. A CR is
  // added at the end.
  l = ParseOne("at 3 send 1   Hello from Bob");
  EXPECT_EQ(l.action.kind, ActionKind::kSend);
  EXPECT_EQ(l.action.data, "  Hello from Bob\r");  // the text keeps its own blanks

  // The doubled backslashes are for C++; the parser sees \r and \x07 and decodes them itself.
  // Unlike send, sendraw adds no CR of its own.
  l = ParseOne("sendraw 2 //Q\\r\\x07");
  EXPECT_EQ(l.action.data, "//Q\r\a");

  l = ParseOne("at 5 monitor DL1AAA CQ UI F0 Hello");
  EXPECT_EQ(l.action.kind, ActionKind::kMonitor);
  EXPECT_EQ(MonitorHeaderText(l.action.monitor), "fm DL1AAA to CQ ctl UI^ pid F0");
  EXPECT_EQ(l.action.monitor.info, "Hello\r");

  // The digipeater list may have a blank after its comma, and SABM+ must still be read as the
  // control field. With no text after it, hasInfo stays false.
  l = ParseOne("monitor DL1AAA DL2BBB via DL3CCC, DL4DDD SABM+");
  EXPECT_EQ(MonitorHeaderText(l.action.monitor), "fm DL1AAA to DL2BBB via DL3CCC DL4DDD ctl SABM+");
  EXPECT_FALSE(l.action.monitor.hasInfo);

  // The from time lands in at, the field that also holds the time of a single run.
  l = ParseOne("every 4 from 1 until 20 silence 0.5");
  EXPECT_EQ(l.when, ScenarioLine::When::kEvery);
  EXPECT_EQ(l.period, 4 * kSecond);
  EXPECT_EQ(l.at, 1 * kSecond);
  EXPECT_EQ(l.until, 20 * kSecond);
  EXPECT_EQ(l.action.duration, kSecond / 2);

  // Here after is the delay of the answer rule, not the time prefix that a line can start with.
  l = ParseOne("answer DL2BBB busy after 0.25");
  EXPECT_EQ(l.when, ScenarioLine::When::kNow);  // settings apply at load
  EXPECT_EQ(l.action.answerRule.outcome, ConnectOutcome::kBusy);
  EXPECT_EQ(l.action.answerRule.delay, kSecond / 4);

  l = ParseOne("corrupt code 8");
  EXPECT_TRUE(l.action.corruptCode);
  EXPECT_EQ(l.action.value, 8);
  EXPECT_EQ(l.when, ScenarioLine::When::kAt);  // a plain action runs at time 0
  EXPECT_EQ(l.at, 0);
}

TEST(ScenarioParse, AfterCountsFromThePreviousTimedLine) {
  Scenario s;
  std::string errors;
  ASSERT_TRUE(ParseScenario("at 2 connect 1 DL2BBB\nafter 1.5 send 1 a\nafter 1 send 1 b\n", "", &s,
                            &errors))
      << errors;
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[1].at, 3500 * kMillisecond);
  EXPECT_EQ(s.lines[2].at, 4500 * kMillisecond);
}

TEST(ScenarioParse, ErrorsNameTheLine) {
  struct Bad {
    const char* line;
    const char* message;
  };
  const Bad bad[] = {
      {"at x connect 1 DL2BBB", "not a number of seconds"},
      {"connect 9 DL2BBB extra", "unexpected"},
      {"send 99 hi", "not a channel number"},
      {"dance 1", "unknown action 'dance'"},
      {"monitor DL1AAA CQ UI XYZ", "not a pid"},
      {"corrupt header 9", "'channel' or 'code'"},
      {"corrupt channel 300", "byte value"},
      {"answer DL2BBB maybe", "connect, busy or fail"},
      {"answer DL2BBB busy greet hi", "only a station that connects"},
      {"on-data 1 sing", "echo, reply or off"},
      {"set colour red", "unknown setting"},
      {"send 1 bad \\q escape", "unknown escape"},
      {"sendfile 1 /nonexistent/file.7pl", "cannot read"},
      {"clock tomorrow", "'load' or 'hostmode'"},
      {"every 0 silence 1", "at least 0.01"},
  };
  for (const Bad& b : bad) {
    Scenario s;
    std::string errors;
    // The comment and the blank line yield no actions but still count, which puts the bad line at
    // number 3.
    std::string text = std::string("# a comment\n\n") + b.line + "\n";
    EXPECT_FALSE(ParseScenario(text, "", &s, &errors)) << b.line;
    EXPECT_EQ(errors.rfind("line 3: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(b.message), std::string::npos) << b.line << " -> " << errors;
  }
}

TEST(ScenarioParse, AllErrorsOfAFileAreReportedWithTheFileName) {
  TempDir dir;
  std::string path = dir.Write("bad.scn", "connect 1 DL2BBB\nfrobnicate\nat soon send 1 x\n");
  Scenario s;
  std::string errors;
  EXPECT_FALSE(LoadScenarioFile(path, &s, &errors));
  EXPECT_NE(errors.find(path + ": line 2: unknown action"), std::string::npos) << errors;
  EXPECT_NE(errors.find(path + ": line 3: at:"), std::string::npos) << errors;
}

TEST(ScenarioParse, SendfileTurnsLineEndsIntoCrAndSendbinKeepsBytes) {
  TempDir dir;
  // LF and CRLF are mixed on purpose: each must become a single CR, where replacing only the LF
  // would leave two after "line one".
  dir.Write("block.txt", " go_text. REPORT.TXT\nline one\r\nline two\n stop_text.\n");
  // The explicit length of 5 is needed because the zero byte would otherwise end the string after
  // "b".
  dir.Write("bin.dat", std::string("a\nb\0c", 5));
  ScenarioLine text = ParseOne("sendfile 1 block.txt", dir.Path().string());
  EXPECT_EQ(text.action.data, " go_text. REPORT.TXT\rline one\rline two\r stop_text.\r");
  ScenarioLine bin = ParseOne("sendbin 1 bin.dat", dir.Path().string());
  EXPECT_EQ(bin.action.data, std::string("a\nb\0c", 5));
}

TEST(ScenarioParse, TheShippedDemoScenarioParses) {
  Scenario s;
  std::string errors;
  ASSERT_TRUE(LoadScenarioFile(QVRX_SOURCE_DIR "/tools/tncsim/scenarios/demo.scn", &s, &errors))
      << errors;
  EXPECT_TRUE(s.clockFromHostMode);
  bool gotext = false;
  for (const ScenarioLine& l : s.lines) {
    gotext = gotext || l.action.data.rfind(" go_text. REPORT.TXT\r", 0) == 0;
  }
  EXPECT_TRUE(gotext);
}

// data/demo.scn, the scenario of ./run.sh: its visitor on session 1 sends a GoText block, a
// 7plus part laid out as the auto-save reads its header, and remote commands.
TEST(ScenarioParse, TheDemoOfRunShParsesAndItsVisitorSendsBlocksAndCommands) {
  Scenario s;
  std::string errors;
  ASSERT_TRUE(LoadScenarioFile(QVRX_SOURCE_DIR "/data/demo.scn", &s, &errors)) << errors;
  EXPECT_TRUE(s.clockFromHostMode);
  // Data is split at each CR, and text after the last CR of an action is dropped, so a line spread
  // over two send actions would not be found here.
  std::vector<std::string> lines;  // every line the stations send on session 1
  for (const ScenarioLine& l : s.lines) {
    if (l.action.kind != ActionKind::kSend || l.action.channel != 1) continue;
    std::string line;
    for (char c : l.action.data) {
      if (c != '\r') {
        line += c;
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  auto has = [&](auto&& pred) { return std::any_of(lines.begin(), lines.end(), pred); };
  EXPECT_TRUE(has([](const std::string& l) { return l == " go_text. GRUSS.TXT"; }));
  EXPECT_TRUE(has([](const std::string& l) { return l.rfind(" stop_text.", 0) == 0; }));
  // " go_7+. " at 0, part at 8..10, parts at 15..17, the name from 19.
  EXPECT_TRUE(has([](const std::string& l) {
    // The size check has to come first: substr(19, 9) reads up to index 27, and substr throws when
    // its start lies past the end of the string.
    return l.size() > 27 && l.rfind(" go_7+. ", 0) == 0 && l.substr(8, 3) == "001" &&
           l.substr(15, 3) == "001" && l.substr(19, 9) == "FIELDDAY.";
  }));
  EXPECT_TRUE(has([](const std::string& l) { return l.rfind(" stop_7+. ", 0) == 0; }));
  for (const char* command : {"//VER", "//RI"})
    EXPECT_TRUE(has([&](const std::string& l) { return l == command; })) << command;
}

TEST(ScenarioRun, TimedLinesRunOnTheScenarioClock) {
  Harness h;
  h.EnterHostMode();
  Scenario s;
  std::string errors;
  ASSERT_TRUE(
      ParseScenario("answer * busy\n"
                    "at 2.0 connect 1 DL2BBB\n"
                    "at 3 send 1 Hello from Bob\n"
                    "every 4 from 1 until 9 monitor DL1AAA CQ UI F0 Beacon\n",
                    "", &s, &errors))
      << errors;
  // Monitoring must be on before the first beacon at 1 s, and the mode U without C decides which
  // later frames are kept.
  h.Cmd(0, "M U");
  h.engine.Load(s, h.now);
  h.Wait(1.9);
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
  EXPECT_EQ(h.Cmd(0, "L"), TextAnswer(0, 1, "0 1"));  // the beacon at 1 s
  // This moves from 1.9 s to 2.1 s, across the connect at 2.0 s. The busy rule doesn't stop it,
  // since that connect comes from the station; the rule shows in the C command further down.
  h.Wait(0.2);
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) CONNECTED to DL2BBB"));
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
  h.Wait(1.0);
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "Hello from Bob\r"));
  h.Wait(20);
  // The beacon at 1 s and the SABM+ and UA- of the connect; the beacons at 5 and 9 s came
  // while a link was up and the monitor mode lacks C.
  EXPECT_EQ(h.Cmd(0, "L"), TextAnswer(0, 1, "0 3"));
  // The busy rule was applied at load.
  EXPECT_EQ(h.Cmd(2, "C DL9ZZZ"), Ok(2));
  // The C command is answered with a plain Ok at once; the busy result arrives later as a link
  // message.
  h.Wait(1.0);
  EXPECT_EQ(h.Cmd(2, "G"), TextAnswer(2, 3, "(2) BUSY fm DL9ZZZ"));
}

TEST(ScenarioRun, EveryRepeatsUntilItsEnd) {
  Harness h;
  h.EnterHostMode();
  h.Cmd(0, "M U");
  Scenario s;
  std::string errors;
  ASSERT_TRUE(ParseScenario("every 2 until 7 monitor DL1AAA CQ UI\n", "", &s, &errors));
  h.engine.Load(s, h.now);
  h.Wait(30);
  // Counting G answers counts frames only because these frames carry no info; with info each would
  // give two answers. Without a from, the first run comes after one full period.
  int frames = 0;
  while (h.Cmd(0, "G") != Ok(0)) ++frames;
  EXPECT_EQ(frames, 3);  // at 2, 4 and 6 s
}

TEST(ScenarioRun, ClockHostmodeWaitsForHostMode) {
  Harness h;
  Scenario s;
  std::string errors;
  ASSERT_TRUE(ParseScenario("clock hostmode\nat 1 connect 2 DL2BBB\n", "", &s, &errors));
  EXPECT_TRUE(s.clockFromHostMode);
  h.engine.Load(s, h.now);
  // Ten seconds pass in terminal mode, yet the line due at 1 s must not run. Its second starts to
  // count when EnterHostMode succeeds.
  h.Wait(10);
  EXPECT_EQ(h.engine.tnc().State(2), LinkState::kIdle);
  h.EnterHostMode();
  h.Wait(0.9);
  EXPECT_EQ(h.Cmd(2, "G"), Ok(2));
  h.Wait(0.1);
  EXPECT_EQ(h.Cmd(2, "G"), TextAnswer(2, 3, "(2) CONNECTED to DL2BBB"));
}

TEST(ScenarioRun, FailedActionsAreNotedNotFatal) {
  Harness h;
  h.EnterHostMode();
  Scenario s;
  std::string errors;
  ASSERT_TRUE(
      ParseScenario("at 1 send 3 nobody is there\nat 2 connect 3 DL2BBB\n", "", &s, &errors));
  h.engine.Load(s, h.now);
  // Covers both lines: the send at 1 s fails because channel 3 has no link yet, and the connect at
  // 2 s must still run.
  h.Wait(3);
  bool noted = false;
  for (const TranscriptEntry& e : h.Entries(EntryKind::kEvent)) {
    noted = noted || e.note == "failed: channel 3 is not connected";
  }
  EXPECT_TRUE(noted);
  EXPECT_EQ(h.engine.tnc().State(3), LinkState::kConnected);
}

TEST(ScenarioRun, ControlLineAfterCountsFromNow) {
  Harness h;
  h.EnterHostMode();
  // Moves the clock off zero so that the two readings of after differ: counted from now the
  // connect is due at 6 s, counted from the start it would be due at 1 s, already past.
  h.Wait(5);
  h.Do("after 1 connect 4 DL2BBB");
  h.Wait(0.9);
  EXPECT_EQ(h.engine.tnc().State(4), LinkState::kIdle);
  h.Wait(0.1);
  EXPECT_EQ(h.engine.tnc().State(4), LinkState::kConnected);
}

}  // namespace
}  // namespace tncsim::test
