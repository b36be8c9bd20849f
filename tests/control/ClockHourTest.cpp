// A scripted hour of a station against the poll clock: stations connect, send lines and leave,
// the monitor hears frames, the user types, sends a file, opens a menu, changes the poll rates,
// a status text is reported, the host link drops, the serial worker stalls behind a long paste.
// A fake TNC answers every frame as the firmware does and the real answer reader stores the
// answers, so the clock sees what it sees in the program. What the program does is written
// into a transcript: every frame the worker takes (with the tick it was queued in), every
// fetch, every connect event, notice and change of the status area.
//
// The clock ticking every 25 ms is the reference; its transcript is pinned by a checksum.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/AsciiSend.h"
#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "hostlink/FrameReader.h"
#include "hostlink/HostLink.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

constexpr int kHourTicks = 3600 * kTicksPerSecond;

enum class Ev {
  kStationLine,   // the station on `ch` sends `text`
  kConnect,       // a station connects to us on `ch`
  kDisconnect,    // the station on `ch` disconnects
  kHeard,         // the monitor hears a frame with `text` as information
  kUserLine,      // the user sends `text` on `ch`
  kAsciiSend,     // the user starts the file send on `ch`
  kReport,        // an internal failure is reported
  kMenu,          // the popup menu of `ch` opens (n 1) or closes (n 0)
  kStandbyRate,   // the poll timing dialog sets PollStandby of `ch` to n
  kLinkDown,      // the TNC stopped answering (n 0) or is synchronised again (n 1)
  kPaste,         // the user pastes n bytes on `ch` while the worker stalls
  kWorkerResume,  // the worker serves again
};

struct Event {
  Event(int t, Ev k, int c = 0, int number = 0, std::string s = {})
      : tick(t), kind(k), ch(c), n(number), text(std::move(s)) {}
  int tick;  // happens after tick - 1 and before tick
  Ev kind;
  int ch;
  int n;
  std::string text;
};

// The same hour for every run: a fixed generator, its raw outputs only.
std::vector<Event> ScriptedHour() {
  std::mt19937 gen(2026);
  const auto pick = [&gen](int lo, int hi) {
    return lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo + 1));
  };
  std::vector<Event> ev;
  const auto add = [&ev](Event e) { ev.push_back(std::move(e)); };

  // The monitor: bursts of heard frames, quiet stretches between.
  for (int t = 200; t < kHourTicks - 400;) {
    const int frames = pick(1, 6);
    for (int i = 0; i < frames; ++i)
      add({t + i * pick(3, 60), Ev::kHeard, 0, 0,
           "heard " + std::to_string(t) + " " + std::string(pick(5, 120), 'm')});
    t += pick(400, 12000);
  }
  // Sessions 1 and 2: connects, lines both ways, disconnects.
  for (int ch = 1; ch <= 2; ++ch) {
    for (int t = 1000 * ch; t < kHourTicks - 30000;) {
      add({t, Ev::kConnect, ch});
      int u = t + pick(100, 600);
      const int lines = pick(3, 15);
      for (int i = 0; i < lines; ++i) {
        add({u, Ev::kStationLine, ch, 0,
             "line " + std::to_string(i) + std::string(pick(1, 200), 's')});
        u += pick(5, 2500);
        if (i % 3 == 1) add({u, Ev::kUserLine, ch, 0, "reply " + std::to_string(i)});
        u += pick(5, 900);
      }
      add({u + pick(200, 3000), Ev::kDisconnect, ch});
      t = u + pick(8000, 40000);
    }
  }
  // Session 3: one station that connects, sends now and then and stays.
  add({5000, Ev::kConnect, 3});
  for (int t = 9000; t < kHourTicks - 1000; t += pick(3000, 20000))
    add({t, Ev::kStationLine, 3, 0, "bulletin " + std::string(pick(50, 255), 'b')});
  // An ASCII send on a connected session 1 and one started on an unconnected session 4.
  add({20000, Ev::kConnect, 1});
  add({20300, Ev::kAsciiSend, 1});
  add({40000, Ev::kAsciiSend, 4});
  add({61000, Ev::kDisconnect, 1});
  // The user and the program.
  add({30011, Ev::kReport, 0, 7});
  add({33333, Ev::kMenu, 2, 1});
  add({34100, Ev::kMenu, 2, 0});
  add({45000, Ev::kStandbyRate, 4, 3});
  add({47000, Ev::kStandbyRate, 0, 40});
  add({52000, Ev::kLinkDown, 0, 0});
  add({52400, Ev::kLinkDown, 0, 1});
  add({70000, Ev::kPaste, 2, 146 * 256});
  add({70120, Ev::kWorkerResume});
  add({90013, Ev::kReport, 0, 8});

  std::stable_sort(ev.begin(), ev.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  return ev;
}

// Answers frames as a TheFirmware TNC does, with what its stations have sent meanwhile.
class FakeTnc {
 public:
  void StationLine(int ch, const std::string& text) { Data(ch, text + "\r"); }
  void Connect(int ch) {
    linked_[ch] = true;
    Message(ch, 3, "(" + std::to_string(ch) + ") CONNECTED to DL" + std::to_string(ch) + "BBB");
  }
  void Disconnect(int ch) {
    linked_[ch] = false;
    Message(ch, 3, "(" + std::to_string(ch) + ") DISCONNECTED fm DL" + std::to_string(ch) + "BBB");
  }
  void Heard(const std::string& info) {
    Message(0, 5, "fm DL7XYZ to CQ ctl UI^ pid F0");
    Data(0, info + "\r", 6);
  }

  // The answer to `f`, whole frame bytes.
  std::string Answer(const TxFrame& f) {
    const int ch = f.Channel;
    const std::string text(f.FrameBytes());
    if (ch == 255) {
      std::string a = "\xFF\x01";
      for (int s = 1; s < kChannels; ++s)
        if (!pending_[s].empty()) a.push_back(static_cast<char>(s + 1));
      a.push_back('\0');
      return a;
    }
    if (f.Code == kCodeCommand && (text == "g" || text == "G")) {
      if (pending_[ch].empty()) return Empty(ch);
      std::string a = pending_[ch].front();
      pending_[ch].pop_front();
      return a;
    }
    if (f.Code == kCodeCommand && (text == "l" || text == "L")) {
      std::string a{static_cast<char>(ch), 1};
      a += ch == 0 ? "0 0" : linked_[ch] ? "0 0 0 0 0 4" : "0 0 0 0 0 0";
      a.push_back('\0');
      return a;
    }
    return Empty(ch);
  }

 private:
  static std::string Empty(int ch) { return {static_cast<char>(ch), '\0'}; }
  void Message(int ch, int code, const std::string& text) {
    std::string a{static_cast<char>(ch), static_cast<char>(code)};
    a += text;
    a.push_back('\0');
    pending_[ch].push_back(a);
  }
  void Data(int ch, const std::string& text, int code = 7) {
    if (ch != 0 && !linked_[ch]) return;
    std::string a{static_cast<char>(ch), static_cast<char>(code),
                  static_cast<char>(text.size() - 1)};
    pending_[ch].push_back(a + text);
  }

  std::array<std::deque<std::string>, kChannels> pending_;
  std::array<bool, kChannels> linked_{};
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int ReadByte() override {
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1;
  }
  void FlushInput() override { pos_ = bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// One program: its state, its clock with the real link-status rhythm and ASCII send, a fake
// serial worker over the fake TNC, and the transcript.
struct Station {
  Station(const std::string& sendFile, bool fetchNow, bool extPoll)
      : links(state, tones, linkWindows),
        clock(state, tones, prompts, links, clockWindows),
        ascii(state, tones, prompts, [this](std::function<void()> w) { Post(std::move(w)); }),
        link(state, tones),
        reader(state, tones, events),
        sendFile_(sendFile) {
    SetDefaults(state.settings, 1024, 768);
    state.settings.NoScrollInMenu = 1;
    for (int ch = 0; ch < kChannels; ++ch)
      state.channels[ch].TakeSettings(state.settings.Channel[ch]);
    state.HostLinkUp = true;
    state.TncSynced = true;
    state.TxQueue.FullWaitMs = 1;
    clock.FetchNow = fetchNow;
    // The TNC answered the extended poll at its initialisation.
    state.ExtPollWanted = extPoll;
    state.ExtPollOk = extPoll;
  }

  test::ScriptedSessionWindows MakeLinkWindows() {
    test::ScriptedSessionWindows h;
    h.showStatus = [this](int ch, const std::string& text) {
      Note("status " + std::to_string(ch) + " " + text);
    };
    h.labelButtons = [this] { Note("buttons"); };
    h.startConnectText = [this](int ch) { Note("connect text " + std::to_string(ch)); };
    return h;
  }

  test::ScriptedClockWindows MakeClockWindows() {
    test::ScriptedClockWindows h;
    h.fetchText = [this](int ch) { Fetch(ch); };
    h.redrawStatus = [this] {
      const std::string shown = state.status.RatesText() + "|" +
                                std::to_string(state.ReadAttempts.load()) + "|" +
                                state.status.Text();
      if (shown != shownStatus_) Note("shown " + shown);
      shownStatus_ = shown;
    };
    h.setTitle = [this](int ch, const std::string& t) {
      Note("title " + std::to_string(ch) + " " + t);
    };
    h.logConnect = [this](int ch, const std::string&) { Note("logbook " + std::to_string(ch)); };
    h.labelButtons = [this] { Note("buttons"); };
    h.asciiSendStep = [this](int ch) { ascii.PacingStep(ch); };
    h.abortAsciiSend = [this](int ch) { ascii.AbortAsciiSend(ch); };
    h.post = [this](std::function<void()> w) { Post(std::move(w)); };
    return h;
  }

  // What the channel window's fetch does with the ring: any text makes the channel active.
  void Fetch(int ch) {
    ChannelState& c = state.channels[ch];
    std::string line = "fetch " + std::to_string(ch);
    if (CheckRBuf(state, ch) != 0) {
      c.StandbyCountdown = state.settings.StandbyWaitSec * 1000 / kTickMs;
      if (c.PollState.load() == PollLevel::kStandby) c.PollState = PollLevel::kActive;
      std::array<char, 1001> buf{};
      const std::size_t n = ReadRBuf(state, ch, buf);
      received[ch].append(buf.data(), n);
      line += " " + std::to_string(n);
    }
    Note(line);
  }
  // Work the clock hands to the GUI thread after its tick: run when the tick has returned.
  void Post(std::function<void()> w) { posted.push_back(std::move(w)); }
  void RunPosted() {
    auto work = std::move(posted);
    posted.clear();
    for (auto& w : work) {
      Note("posted");
      w();
    }
  }

  void Note(const std::string& what) { transcript += std::to_string(Tick()) + " " + what + "\n"; }
  std::int64_t Tick() const { return sleeping ? clock.TicksDone() : tick; }

  // The serial worker: takes every queued frame and reads the TNC's answer. True when the
  // answers changed something the clock's schedule reads.
  bool Serve() {
    if (stalled) return false;
    TxFrame f;
    bool stored = false;
    while (state.TxQueue.Take(f)) {
      std::string bytes(f.FrameBytes());
      for (char& b : bytes)
        if (b == '\r') b = '|';
      Note("frame " + std::to_string(f.Channel) + " " + std::to_string(f.Code) + " " + bytes);
      state.TxByteTotal += 3 + f.LenByte + 1;
      const std::uint32_t rx = state.RxByteTotal.load();
      const std::string answer = tnc.Answer(f);
      StringSource source(answer);
      state.ReadAttempts = 0;
      reader.SetRequestChannel(f.Channel);
      reader.ReadFrame(source);
      ++state.ReadAttempts;
      state.TxQueue.MarkServed();
      // What the worker wakes the clock for: an answer beyond a command's plain success (a
      // failure, a status message, monitor or session data) or bytes stored in a ring.
      if (static_cast<unsigned char>(answer[1]) >= 2 || state.RxByteTotal.load() != rx ||
          state.ExtPollWaiting.load() != 0)
        stored = true;
    }
    return stored;
  }

  // Applies one scripted event; the user's frames are taken by the worker right after.
  void Apply(const Event& e) {
    switch (e.kind) {
      case Ev::kStationLine:
        tnc.StationLine(e.ch, e.text);
        break;
      case Ev::kConnect:
        tnc.Connect(e.ch);
        break;
      case Ev::kDisconnect:
        tnc.Disconnect(e.ch);
        break;
      case Ev::kHeard:
        tnc.Heard(e.text);
        break;
      case Ev::kUserLine:
        link.SendHostData(e.ch, e.text + "\r", 1);
        break;
      case Ev::kAsciiSend:
        Note("ascii start " + std::to_string(ascii.StartAsciiSend(sendFile_, e.ch, 0)));
        break;
      case Ev::kReport:
        state.status.ReportInternalError("Testbericht", e.n);
        break;
      case Ev::kMenu:
        state.channels[e.ch].MenuOpen = e.n;
        break;
      case Ev::kStandbyRate:
        state.settings.Channel[e.ch].PollStandby = e.n;
        break;
      case Ev::kLinkDown:
        state.HostLinkUp = e.n;
        state.TncSynced = e.n;
        break;
      case Ev::kPaste:
        stalled = true;
        link.SendHostData(e.ch, std::string(static_cast<std::size_t>(e.n), 'p'), 0);
        break;
      case Ev::kWorkerResume:
        stalled = false;
        break;
    }
  }

  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  RecordingLinkEvents events;
  test::ScriptedSessionWindows linkWindows = MakeLinkWindows();
  test::ScriptedClockWindows clockWindows = MakeClockWindows();
  LinkStatusLine links;
  PollClock clock;
  AsciiSend ascii;
  HostLink link;
  FrameReader reader;
  FakeTnc tnc;
  std::vector<std::function<void()>> posted;
  std::string transcript;
  std::array<std::string, kChannels> received;  // what each window took from its ring
  std::int64_t tick = 0;
  bool stalled = false;
  bool sleeping = false;  // the clock counts its own ticks

 private:
  std::string sendFile_;
  std::string shownStatus_;
};

std::uint64_t Fnv1a(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::size_t Lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

class ClockHourTest : public ::testing::Test {
 protected:
  ClockHourTest() : sendFile((dir.Path() / "BAKE.TXT").string()) {
    std::ofstream out(sendFile, std::ios::binary);
    for (int i = 0; i < 40; ++i)
      out << "Zeile " << i << " der Bake " << std::string(i * 3, '=') << "\r\n";
  }

  // The clock as it ran before it learned to sleep: one tick every 25 ms, the worker right
  // after each tick and each event.
  struct Hour {
    std::string transcript;
    std::array<std::string, kChannels> received;
  };
  Hour RunTickingHour(bool fetchNow = false, bool extPoll = false) {
    Station st(sendFile, fetchNow, extPoll);
    const std::vector<Event> script = ScriptedHour();
    std::size_t next = 0;
    for (int t = 1; t <= kHourTicks; ++t) {
      while (next < script.size() && script[next].tick == t) {
        st.Apply(script[next++]);
        st.Serve();
      }
      st.tick = t;
      st.clock.PollClockTick();
      st.Serve();
      st.RunPosted();
    }
    // What the rings still hold for the windows.
    for (int ch = 0; ch < kChannels; ++ch) {
      std::array<char, 1001> buf{};
      while (const std::size_t n = ReadRBuf(st.state, ch, buf))
        st.received[ch].append(buf.data(), n);
    }
    return {std::move(st.transcript), std::move(st.received)};
  }

  struct Sleeping {
    std::string transcript;
    int ticksRun = 0;  // ticks in which the clock's timer fired
    int wakeups = 0;   // the worker's wake-ups of the clock
  };
  // The clock that sleeps until its next tick with work. The GUI thread plans again after
  // each of its own events; the worker wakes it when it stored what the schedule reads.
  Sleeping RunSleepingHour(bool fetchNow, bool extPoll) {
    Station st(sendFile, fetchNow, extPoll);
    st.sleeping = true;
    Sleeping out;
    const std::vector<Event> script = ScriptedHour();
    std::size_t next = 0;
    const auto runTick = [&] {
      ++out.ticksRun;
      st.clock.PollClockTick();
    };
    // What follows a tick or an event on the GUI thread: the worker's answers, posted work.
    const auto settle = [&] {
      if (st.Serve()) {
        ++out.wakeups;
        st.clock.Replan();
      }
      if (!st.posted.empty()) {
        st.RunPosted();
        st.clock.Replan();
      }
    };
    st.clock.Replan();
    while (true) {
      const std::int64_t eventTick = next < script.size() ? script[next].tick : kHourTicks + 1;
      const std::int64_t due = st.clock.NextDue();
      if (due < eventTick && due <= kHourTicks) {
        st.clock.CatchUp(due, runTick);
        settle();
        continue;
      }
      if (eventTick > kHourTicks) break;
      st.clock.CatchUp(eventTick - 1, runTick);
      while (next < script.size() && script[next].tick == eventTick) {
        st.Apply(script[next++]);
        st.clock.Replan();
        settle();
      }
    }
    st.clock.CatchUp(kHourTicks, runTick);
    EXPECT_EQ(st.clock.TicksDone(), kHourTicks);
    out.transcript = std::move(st.transcript);
    return out;
  }

  void ExpectSameHour(bool fetchNow, bool extPoll);

  test::TempDir dir;
  std::string sendFile;
};

// The first line in which two transcripts differ, with a few lines of each from there.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t pos = 0;
  while (pos < a.size() && pos < b.size() && a[pos] == b[pos]) ++pos;
  const std::size_t line = a.rfind('\n', pos == 0 ? 0 : pos - 1);
  const std::size_t from = line == std::string::npos ? 0 : line + 1;
  return "ticking:\n" + a.substr(from, 300) + "\nsleeping:\n" + b.substr(from, 300);
}

TEST_F(ClockHourTest, TickingClockKeepsItsRecordedTranscript) {
  const std::string ticking = RunTickingHour().transcript;
  // Sanity: the hour holds every kind of work.
  for (const char* what : {"frame 0 1 g", "frame 1 1 l", "frame 1 0 Zeile 39", "fetch 3 ",
                           "title 2 (2) CONNECTED", "logbook 1", "shown Byte/s", "Testbericht",
                           "frame 2 0 reply", "frame 2 0 ppp", "ascii start 1", "posted"}) {
    EXPECT_NE(ticking.find(what), std::string::npos) << what;
  }
  if (const char* out = std::getenv("QVRX_HOUR_TRANSCRIPT")) std::ofstream(out) << ticking;
  // The hour as the ticking clock ran it when it was recorded (a check's logbook entries come
  // after its titles and buttons, since they are written from the queue of status messages).
  // QVRX_HOUR_TRANSCRIPT=FILE writes it out to compare with an older recording.
  EXPECT_EQ(Lines(ticking), 97032u);
  EXPECT_EQ(Fnv1a(ticking), 2958854339818648543u);
}

TEST_F(ClockHourTest, SleepingClockSendsTheSameFramesInTheSameTicks) {
  for (const bool extPoll : {false, true}) {
    for (const bool fetchNow : {false, true}) {
      SCOPED_TRACE(std::string(fetchNow ? "Daten sofort nachholen" : "fixed rates") +
                   (extPoll ? ", Sammelabfrage" : ""));
      ExpectSameHour(fetchNow, extPoll);
    }
  }
}

void ClockHourTest::ExpectSameHour(bool fetchNow, bool extPoll) {
  const std::string ticking = RunTickingHour(fetchNow, extPoll).transcript;
  const Sleeping sleeping = RunSleepingHour(fetchNow, extPoll);
  EXPECT_TRUE(ticking == sleeping.transcript) << FirstDifference(ticking, sleeping.transcript);
  if (const char* out = std::getenv("QVRX_HOUR_DIFF"); out && ticking != sleeping.transcript) {
    std::ofstream(std::string(out) + ".ticking") << ticking;
    std::ofstream(std::string(out) + ".sleeping") << sleeping.transcript;
  }
  // The timer fired in the ticks with a frame, a fetch, a connect event, a notice or a change
  // to show, and hardly any other: a gate closed by the full queue, a report waiting, a tick
  // that finds the answer to a poll out of turn not yet served.
  std::set<std::string> workTicks;
  std::istringstream lines(ticking);
  for (std::string line; std::getline(lines, line);)
    workTicks.insert(line.substr(0, line.find(' ')));
  std::printf("ticks run %d of %d, ticks with work %zu, worker wake-ups %d\n", sleeping.ticksRun,
              kHourTicks, workTicks.size(), sleeping.wakeups);
  EXPECT_GE(static_cast<std::size_t>(sleeping.ticksRun), workTicks.size());
  EXPECT_LE(static_cast<std::size_t>(sleeping.ticksRun), workTicks.size() * 102 / 100);
}

// Every window gets the same text, in the same order, whether the sessions are polled on their
// fixed schedule or when the extended poll names them; only the moment differs.
TEST_F(ClockHourTest, ExtendedPollBringsTheSameTextIntoEveryWindow) {
  struct Row {
    const char* name;
    bool fetchNow;
  };
  const Row rows[] = {{"fixed rates", false}, {"Daten sofort nachholen", true}};
  const char* windows[] = {"Monitor", "Session 1", "Session 2", "Session 3", "Session 4"};
  for (const Row& row : rows) {
    const Hour off = RunTickingHour(row.fetchNow, false);
    const Hour on = RunTickingHour(row.fetchNow, true);
    for (int ch = 0; ch < kChannels; ++ch) {
      SCOPED_TRACE(std::string(row.name) + ", " + windows[ch]);
      EXPECT_FALSE(off.received[ch].empty());
      EXPECT_TRUE(on.received[ch] == off.received[ch])
          << off.received[ch].size() << " bytes without, " << on.received[ch].size() << " with";
    }
    // Fewer polls of the quiet sessions with it.
    const auto polls = [](const std::string& t) {
      std::size_t n = 0;
      for (std::size_t p = 0; (p = t.find(" 1 g\n", p)) != std::string::npos; ++p) ++n;
      return n;
    };
    std::printf("%s: session and monitor polls %zu without, %zu with the extended poll\n", row.name,
                polls(off.transcript), polls(on.transcript));
    EXPECT_LT(polls(on.transcript), polls(off.transcript) * 3 / 4);
  }
}

}  // namespace
}  // namespace qvrx
