// The state of the simulated TNC: its channels with their links and waiting answers, the
// monitor, the settings the host commands change, and the simulated stations on the air.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tnc/HostFrame.h"
#include "tnc/Scheduler.h"
#include "tnc/Text.h"
#include "tnc/TncClock.h"

namespace tncsim {

constexpr int kChannelCount = 51;          // 0 is the monitor channel; 51 and higher do not exist
constexpr int kExtendedPollChannel = 255;  // a G here names the channels with answers waiting
constexpr int kLinkChannels = 4;           // channels that have a radio link behind them

struct TncOptions {
  std::int64_t clockStart = 0;  // clock reading at time 0, seconds since 1970 (TNC local time)
  std::string versionText = "TheFirmware Version 2.7b";
  Time ackDelay = 500 * kMillisecond;   // until the station acknowledges our information frame
  Time discDelay = 200 * kMillisecond;  // from our D until the station's UA
  std::size_t paclen = 256;             // largest information frame a station sends
  std::size_t monitorLimit = 1000;      // monitor frames kept waiting before new ones are lost
};

enum class ConnectOutcome { kConnect, kBusy, kFail };

// How a called station reacts to our connect request.
struct AnswerRule {
  ConnectOutcome outcome = ConnectOutcome::kConnect;
  Time delay = kSecond;
  std::string greeting;  // sent by the station right after it connected (bytes as is)
};

// What the station on a channel does with the information we send it.
struct DataRule {
  enum Kind { kNone, kEcho, kReply } kind = kNone;
  std::string reply;  // for kReply
  Time delay = 300 * kMillisecond;
};

// One monitored frame of other stations' traffic.
struct MonitorFrame {
  std::string source;
  std::string destination;
  std::vector<std::string> via;
  std::string control;  // as shown after "ctl", e.g. "UI^", "SABM+", "I00^"
  std::string pid;      // two hex digits, empty for frames without a pid
  std::string info;     // empty: a header-only frame (code 4)
  bool hasInfo = false;
};

// "fm SRC to DST via D1 D2 ctl CTL pid HH"
std::string MonitorHeaderText(const MonitorFrame& frame);

enum class LinkState { kIdle = 0, kSetup = 1, kDisconnecting = 3, kConnected = 4 };

enum class PollFilter { kAll, kStatusOnly, kInfoOnly };

// A real radio behind the model (a soundcard modem) instead of the simulated stations: the
// model hands it what the program asks for and hears back through Tnc's Radio... calls.
class Radio {
 public:
  virtual ~Radio() = default;
  virtual void Connect(int channel, const std::string& call,
                       const std::vector<std::string>& via) = 0;
  virtual void Disconnect(int channel, const std::string& call) = 0;
  virtual void Send(int channel, const std::string& call, const std::string& data) = 0;
  virtual void Unproto(const std::string& call, const std::vector<std::string>& via,
                       const std::string& data) = 0;
  virtual void MyCallChanged(const std::string& before, const std::string& now) = 0;
};

// How a radio link ended.
enum class LinkEnd { kDisconnected, kFailure, kBusy };

class Tnc {
 public:
  Tnc(Scheduler& scheduler, TncOptions options);

  TncOptions& options() { return options_; }

  // Where waiting answers go while the TNC is in terminal mode: printed, not queued.
  using TerminalSink = std::function<void(const Answer&, Time)>;
  void SetTerminalSink(TerminalSink sink) { terminalSink_ = std::move(sink); }
  // Notes for the transcript (stations acting, frames lost to a full buffer).
  void SetNoteSink(std::function<void(const std::string&, Time)> sink) {
    noteSink_ = std::move(sink);
  }

  // --- what the host commands use
  Answer Poll(int channel, PollFilter filter);
  std::string CountsText(int channel) const;  // the L answer
  // The G answer on channel 255: a byte channel + 1 for each session with something waiting
  // (the monitor is not named).
  std::string WaitingChannels() const;
  LinkState State(int channel) const { return channels_[channel].state; }
  std::string RemoteText(int channel) const;  // "DL2BBB via DL3CCC"
  enum class ConnectResult { kStarted, kChannelBusy, kStationBusy };
  ConnectResult StartConnect(int channel, const std::string& call,
                             const std::vector<std::string>& via, Time now);
  bool StartDisconnect(int channel, Time now);  // false when the channel is not connected
  // An information frame from the program (channel 0: unproto).
  void SendInfo(int channel, const std::string& data, Time now);
  void SendEmptyUnproto(Time now);

  const std::string& MyCall() const { return myCall_; }
  void SetMyCall(const std::string& call);
  std::string UnprotoText() const;
  void SetUnproto(const std::string& call, const std::vector<std::string>& via);
  std::string MonitorMode() const;  // "N" or the letters in the order IUSC
  void SetMonitorMode(const std::string& letters) { monitorLetters_ = letters; }
  int StampMode() const { return stampMode_; }
  void SetStampMode(int mode) { stampMode_ = mode; }
  int MaxConnections() const { return maxConnections_; }
  void SetMaxConnections(int n) { maxConnections_ = n; }
  int ConnectedCount() const;
  TncClock& Clock() { return clock_; }
  std::map<char, long>& Parameters() { return parameters_; }

  // --- what the simulated stations do; each returns an error text or ""
  std::string StationConnect(int channel, const std::string& call,
                             const std::vector<std::string>& via, Time now);
  std::string StationDisconnect(int channel, Time now);
  std::string StationSend(int channel, const std::string& data, Time now);
  std::string StationLinkReset(int channel, Time now);
  std::string StationLinkFailure(int channel, Time now);
  void Monitor(const MonitorFrame& frame, Time now);
  void SetAnswerRule(const std::string& call, const AnswerRule& rule);  // "*" for every call
  void SetDataRule(int channel, const DataRule& rule) { dataRules_[channel] = rule; }

  // --- the radio side when a real radio stands behind the model (SetRadio); the simulated
  // stations and the model's own monitor frames are then silent: the radio reports both.
  void SetRadio(Radio* radio) { radio_ = radio; }
  void RadioConnected(int channel, Time now);  // an outgoing connect succeeded
  // An incoming connect: the first free channel, or -1 (refused, reported on channel 0).
  int RadioIncoming(const std::string& call, const std::vector<std::string>& via, Time now);
  void RadioLinkEnded(int channel, LinkEnd how, Time now);
  void RadioUnacked(int channel, int frames) { channels_[channel].unacked = frames; }
  int Unacked(int channel) const { return channels_[channel].unacked; }
  // Every link is gone at once (the modem went away): a status message for each.
  void RadioLinksLost(Time now);
  const std::string& Remote(int channel) const { return channels_[channel].remote; }
  // The status messages waiting on any channel, taken out.
  std::vector<Answer> TakeStatusAnswers();

  // Everything the program sent to the station on the channel (all links, in order).
  const std::string& StationReceived(int channel) const { return channels_[channel].received; }

 private:
  struct Channel {
    LinkState state = LinkState::kIdle;
    std::string remote;
    std::vector<std::string> via;
    std::deque<Answer> waiting;
    std::vector<std::string> held;  // information given while the link is being set up
    int unacked = 0;
    int vs = 0, vr = 0;       // sequence numbers shown in the monitor
    unsigned generation = 0;  // invalidates timers of an earlier link
    std::string received;
  };

  void Queue(int channel, Answer answer, Time now);
  void QueueStatus(int channel, const std::string& text, Time now);
  std::string WithVia(const std::string& call, const std::vector<std::string>& via) const;
  std::string OwnCall() const { return myCall_.empty() ? "NOCALL" : myCall_; }
  void MonitorOwn(const std::string& from, const std::string& to,
                  const std::vector<std::string>& via, const std::string& control,
                  const std::string& info, Time now);
  bool MonitorShows(const std::string& control) const;
  void EndLink(int channel);
  void Connected(int channel, Time now);
  void DeliverToStation(int channel, const std::string& data, Time now);
  void Note(const std::string& text, Time now);
  const AnswerRule& RuleFor(const std::string& call) const;
  int ChannelOfStation(const std::string& call) const;

  Scheduler& scheduler_;
  TncOptions options_;
  TerminalSink terminalSink_;
  std::function<void(const std::string&, Time)> noteSink_;
  std::array<Channel, kChannelCount> channels_;
  std::string myCall_;
  std::string unprotoCall_ = "CQ";
  std::vector<std::string> unprotoVia_;
  std::string monitorLetters_;  // empty: monitor off
  int stampMode_ = 0;
  int maxConnections_ = 10;
  TncClock clock_;
  std::map<char, long> parameters_;
  std::map<std::string, AnswerRule> answerRules_;
  AnswerRule defaultRule_;
  std::array<DataRule, kChannelCount> dataRules_;
  std::size_t monitorLost_ = 0;
  Radio* radio_ = nullptr;
};

}  // namespace tncsim
