// The simulator as tests and the executable use it: the engine behind a pty or a TCP port,
// served by a thread of its own, with a control method for every scenario action.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tnc/Engine.h"
#include "tncsim/ControlSocket.h"
#include "tncsim/LinePort.h"

namespace tncsim {

struct SimulatorOptions {
  EngineOptions engine;
  bool clockFromSystem = true;            // start the TNC clock at the local time (else engine.tnc)
  std::string transcriptPath;             // also write the transcript to this file
  std::size_t transcriptMemoryLimit = 0;  // entries kept in memory, 0 for all
  std::string linkPath;                   // pty: a symlink to the slave
  std::string controlPath;                // a unix socket taking control lines
  // The simulator's clock runs this many times faster than the wall clock (tests: a silence of
  // 20 s passes in 2 s at 10). Every duration of the TNC and the scenario counts on it.
  int clockSpeed = 1;
};

class Simulator {
 public:
  explicit Simulator(SimulatorOptions options = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  bool StartPty(std::string* error = nullptr);
  bool StartTcp(int port = 0, std::string* error = nullptr);  // 0 picks a free port
  void Stop();

  std::string SlavePath() const;  // the pty slave, or "tcp:127.0.0.1:PORT"
  int TcpPort() const;

  // A control line: a scenario line or one of load, status, help, quit. Returns "" when it
  // was done, else the error; *reply gets the text a control client is shown.
  std::string Control(std::string_view line, std::string* reply = nullptr);
  std::string LoadScenario(const std::string& path);
  std::string LoadScenarioText(std::string_view text, const std::string& baseDir = "");
  // Called when a control line asks to quit, possibly on the simulator's own thread, so it
  // must not call Stop() itself (the executable sends itself SIGTERM).
  void SetQuitHandler(std::function<void()> handler);

  // Stations. Each returns "" or what went wrong.
  std::string Connect(int channel, const std::string& call,
                      const std::vector<std::string>& via = {});  // channel 0: first free
  std::string Disconnect(int channel);
  std::string Send(int channel, const std::string& bytes);     // exactly these bytes
  std::string SendLine(int channel, const std::string& text);  // the text and a CR
  std::string SendBell(int channel);
  std::string SendFile(int channel, const std::string& path, bool text = true);
  std::string Monitor(const MonitorFrame& frame);
  std::string LinkReset(int channel);
  std::string LinkFailure(int channel);
  std::string SetAnswer(const std::string& call, const AnswerRule& rule);  // "*": all calls
  std::string SetOnData(int channel, const DataRule& rule);

  // Faults.
  std::string Silence(double seconds);
  std::string CorruptNextChannel(int value);
  std::string CorruptNextCode(int value);
  std::string LoseNextByte(int index = -1);
  std::string GarbleNextStatus(int index);
  std::string DropToTerminalMode();

  // What happened.
  std::vector<TranscriptEntry> Transcript() const;
  std::vector<TranscriptEntry> Frames() const;  // host-mode frames the program sent
  // Waits until `done` holds for the transcript; false after `timeout`.
  bool WaitFor(const std::function<bool(const std::vector<TranscriptEntry>&)>& done,
               std::chrono::milliseconds timeout) const;
  // Waits for a command frame with exactly this payload (entries from `from` on).
  bool WaitForCommand(const std::string& payload, std::chrono::milliseconds timeout,
                      std::size_t from = 0) const;
  bool WaitForHostMode(bool on, std::chrono::milliseconds timeout) const;
  bool InHostMode() const;
  std::string StationReceived(int channel) const;
  LinkState ChannelState(int channel) const;
  std::string Status() const;

 private:
  std::string Run(const Action& action);
  void Wake();
  Time Now() const;
  bool Start(std::unique_ptr<LinePort> port, std::string* error);
  void Serve();

  SimulatorOptions options_;
  std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Engine engine_;
  std::unique_ptr<LinePort> port_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::unique_ptr<ControlSocket> control_;
  std::function<void()> quitHandler_;
};

}  // namespace tncsim
