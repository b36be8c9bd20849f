/*
 * Plays the link side of a TNC: the host starts connects, disconnects and sends, stations act on
 * the links, and the resulting answers wait in a queue per channel until Poll takes them. Without
 * a radio, outcomes are scheduled as tasks; with one, requests go to radio_ and the Radio methods
 * bring the results back. A link moves from kIdle through kSetup or straight to kConnected, and
 * EndLink returns it to kIdle. Tasks remember the link's generation, which changes when a link
 * starts, resets or ends, so a late task sees that its link is gone and does nothing. Channel 0
 * carries monitor frames, unproto data and refused connect requests.
 */
#include "tnc/Tnc.h"

#include <algorithm>
#include <cctype>

namespace tncsim {

namespace {

// The modulo keeps the result to one character, as frame sequence numbers run from 0 to 7.
std::string Digit(int n) { return std::string(1, static_cast<char>('0' + n % 8)); }

// Frames coming back pass the digipeaters in the opposite order, so a path A B is shown as B A.
std::vector<std::string> Reversed(std::vector<std::string> via) {
  std::reverse(via.begin(), via.end());
  return via;
}

bool IsInformationControl(const std::string& control) {
  return control.size() >= 2 && control[0] == 'I' &&
         std::isdigit(static_cast<unsigned char>(control[1]));
}

}  // namespace

std::string MonitorHeaderText(const MonitorFrame& frame) {
  std::string text = "fm " + frame.source + " to " + frame.destination;
  if (!frame.via.empty()) {
    text += " via";
    for (const std::string& digi : frame.via) text += " " + digi;
  }
  text += " ctl " + frame.control;
  if (!frame.pid.empty()) text += " pid " + frame.pid;
  return text;
}

Tnc::Tnc(Scheduler& scheduler, TncOptions options)
    : scheduler_(scheduler), options_(std::move(options)) {
  clock_.Set(options_.clockStart, 0);
  parameters_ = {{'E', 0}, {'F', 4},  {'N', 10}, {'O', 2}, {'P', 64},
                 {'R', 1}, {'T', 25}, {'W', 10}, {'X', 1}};
}

void Tnc::Note(const std::string& text, Time now) {
  if (noteSink_) noteSink_(text, now);
}

// With a terminal sink set, answers are handed over at once and skip the queue, so Poll and the
// counts do not see them.
void Tnc::Queue(int channel, Answer answer, Time now) {
  if (terminalSink_) {
    terminalSink_(answer, now);
    return;
  }
  channels_[channel].waiting.push_back(std::move(answer));
}

void Tnc::QueueStatus(int channel, const std::string& text, Time now) {
  std::string line = text;
  // The stamp is the time of queueing, not of the poll that later fetches the message.
  if (stampMode_ != 0) line += " - " + clock_.DateText(now) + " " + clock_.TimeText(now);
  Queue(channel, Answer{static_cast<std::uint8_t>(channel), kLinkStatus, line}, now);
}

Answer Tnc::Poll(int channel, PollFilter filter) {
  std::deque<Answer>& waiting = channels_[channel].waiting;
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    bool status = it->code == kLinkStatus;
    // kStatusOnly takes the oldest link status, kAll the oldest answer of either sort, and the
    // remaining filter the oldest that is not a status. Answers passed over keep their place. When
    // nothing fits, the caller gets an empty kOk answer.
    if (filter == PollFilter::kAll || (filter == PollFilter::kStatusOnly) == status) {
      Answer answer = std::move(*it);
      waiting.erase(it);
      return answer;
    }
  }
  return Answer{static_cast<std::uint8_t>(channel), kOk, ""};
}

std::string Tnc::WaitingChannels() const {
  std::string out;
  // Each channel is sent as its number plus one, so channel 1 becomes byte 2 and no zero byte
  // appears in the list. Channel 0 is left out even when frames wait there.
  for (int ch = 1; ch < kChannelCount; ++ch)
    if (!channels_[ch].waiting.empty()) out.push_back(static_cast<char>(ch + 1));
  return out;
}

std::string Tnc::CountsText(int channel) const {
  const Channel& c = channels_[channel];
  long status = 0;
  long frames = 0;
  // A queue of one status, a monitor header and its information counts as 1 status and 1 frame.
  // Information at the front has had its header polled already, so it counts as a frame by itself.
  for (std::size_t i = 0; i < c.waiting.size(); ++i) {
    std::uint8_t code = c.waiting[i].code;
    if (code == kLinkStatus) {
      ++status;
    } else if (code != kMonitorInfo || i == 0 || c.waiting[i - 1].code != kMonitorHeaderInfo) {
      ++frames;  // a monitor header and its information count as one frame
    }
  }
  if (channel == 0) return std::to_string(status) + " " + std::to_string(frames);
  // The last field is the numeric value of LinkState, so reordering that enum changes what the
  // host reads. The field before it is just a flag for unacknowledged frames.
  return std::to_string(status) + " " + std::to_string(frames) + " " +
         std::to_string(c.held.size()) + " " + std::to_string(c.unacked) + " " +
         std::to_string(c.unacked > 0 ? 1 : 0) + " " + std::to_string(static_cast<int>(c.state));
}

std::string Tnc::WithVia(const std::string& call, const std::vector<std::string>& via) const {
  std::string text = call;
  if (!via.empty()) {
    text += " via";
    for (const std::string& digi : via) text += " " + digi;
  }
  return text;
}

std::string Tnc::RemoteText(int channel) const {
  return WithVia(channels_[channel].remote, channels_[channel].via);
}

std::string Tnc::UnprotoText() const { return WithVia(unprotoCall_, unprotoVia_); }

void Tnc::SetUnproto(const std::string& call, const std::vector<std::string>& via) {
  unprotoCall_ = call;
  unprotoVia_ = via;
}

std::string Tnc::MonitorMode() const {
  if (monitorLetters_.empty()) return "N";
  std::string out;
  // Letters come out in this fixed order, however they were set.
  for (char c : std::string("IUSC")) {
    if (monitorLetters_.find(c) != std::string::npos) out += c;
  }
  return out;
}

// Links being set up or taken down count too, so they use up the connection limit.
int Tnc::ConnectedCount() const {
  int n = 0;
  for (int ch = 1; ch < kChannelCount; ++ch) {
    if (channels_[ch].state != LinkState::kIdle) ++n;
  }
  return n;
}

// Compares the callsign without regard to case and ignores the digipeater path; -1 means the
// station has no link.
int Tnc::ChannelOfStation(const std::string& call) const {
  for (int ch = 1; ch < kChannelCount; ++ch) {
    if (channels_[ch].state != LinkState::kIdle && EqualsNoCase(channels_[ch].remote, call))
      return ch;
  }
  return -1;
}

const AnswerRule& Tnc::RuleFor(const std::string& call) const {
  // Keys are stored in upper case by SetAnswerRule, so the lookup must convert as well. Stations
  // without their own rule get the one set for "*".
  auto it = answerRules_.find(ToUpper(call));
  return it != answerRules_.end() ? it->second : defaultRule_;
}

void Tnc::SetAnswerRule(const std::string& call, const AnswerRule& rule) {
  if (call == "*") {
    defaultRule_ = rule;
  } else {
    answerRules_[ToUpper(call)] = rule;
  }
}

bool Tnc::MonitorShows(const std::string& control) const {
  if (monitorLetters_.empty()) return false;
  // Without C among the letters, monitoring pauses as soon as one channel is not idle.
  if (monitorLetters_.find('C') == std::string::npos && ConnectedCount() > 0) return false;
  // Whatever is neither information nor one of the four supervisory names stays U: "I00^" is I,
  // "RR3v" is S, "SABM+" and "UI^" are U.
  char kind = 'U';
  if (IsInformationControl(control)) {
    kind = 'I';
  } else if (control.rfind("RR", 0) == 0 || control.rfind("RNR", 0) == 0 ||
             control.rfind("REJ", 0) == 0 || control.rfind("SREJ", 0) == 0) {
    kind = 'S';
  }
  return monitorLetters_.find(kind) != std::string::npos;
}

void Tnc::Monitor(const MonitorFrame& frame, Time now) {
  if (!MonitorShows(frame.control)) return;
  const std::deque<Answer>& waiting = channels_[0].waiting;
  // Headers alone are counted, so a frame with information uses one place of the limit, not two.
  std::size_t frames = std::count_if(waiting.begin(), waiting.end(), [](const Answer& a) {
    return a.code == kMonitorHeader || a.code == kMonitorHeaderInfo;
  });
  // The limit does not apply in terminal mode, where nothing is queued. The note is written for
  // the first lost frame, while monitorLost_ is still 0; later losses just raise the count.
  if (!terminalSink_ && frames >= options_.monitorLimit) {
    if (monitorLost_++ == 0) Note("monitor buffer full, frames are lost", now);
    return;
  }
  bool info = frame.hasInfo && !frame.info.empty();
  // The header must be followed directly by its information, since CountsText pairs them by
  // position. Information beyond 256 bytes is cut off.
  Queue(0, Answer{0, info ? kMonitorHeaderInfo : kMonitorHeader, MonitorHeaderText(frame)}, now);
  if (info) Queue(0, Answer{0, kMonitorInfo, frame.info.substr(0, 256)}, now);
}

void Tnc::MonitorOwn(const std::string& from, const std::string& to,
                     const std::vector<std::string>& via, const std::string& control,
                     const std::string& info, Time now) {
  if (radio_) return;  // the radio reports the frames really sent and received
  MonitorFrame frame;
  frame.source = from;
  frame.destination = to;
  frame.via = via;
  frame.control = control;
  if (IsInformationControl(control) || control.rfind("UI", 0) == 0) frame.pid = "F0";
  frame.info = info;
  frame.hasInfo = !info.empty();
  Monitor(frame, now);
}

// Clears the callsign and path, so callers must build their message text before calling this.
// Raising the generation cancels pending acknowledgements and replies. Answers still waiting are
// kept, so the host can read data that arrived before the link ended.
void Tnc::EndLink(int channel) {
  Channel& c = channels_[channel];
  c.state = LinkState::kIdle;
  c.remote.clear();
  c.via.clear();
  c.held.clear();
  c.unacked = 0;
  c.vs = c.vr = 0;
  ++c.generation;
}

// Callers fill in remote and via first, as the message is built from them.
void Tnc::Connected(int channel, Time now) {
  channels_[channel].state = LinkState::kConnected;
  QueueStatus(channel, "(" + std::to_string(channel) + ") CONNECTED to " + RemoteText(channel),
              now);
}

Tnc::ConnectResult Tnc::StartConnect(int channel, const std::string& call,
                                     const std::vector<std::string>& via, Time now) {
  Channel& c = channels_[channel];
  if (c.state != LinkState::kIdle) return ConnectResult::kChannelBusy;
  if (ChannelOfStation(call) >= 0) return ConnectResult::kStationBusy;
  // The radio decides the outcome here, so no task is scheduled; RadioConnected or RadioLinkEnded
  // continues from kSetup.
  if (radio_) {
    c.state = LinkState::kSetup;
    c.remote = call;
    c.via = via;
    c.unacked = 0;
    ++c.generation;
    radio_->Connect(channel, call, via);
    return ConnectResult::kStarted;
  }
  MonitorOwn(OwnCall(), call, via, "SABM+", "", now);
  c.state = LinkState::kSetup;
  c.remote = call;
  c.via = via;
  c.vs = c.vr = 0;
  c.unacked = 0;
  unsigned generation = ++c.generation;
  // A copy, so a rule changed during the delay does not affect this attempt.
  AnswerRule rule = RuleFor(call);
  if (channel > kLinkChannels) rule.outcome = ConnectOutcome::kFail;  // no radio behind it
  scheduler_.At(now + rule.delay, [this, channel, generation, rule](Time t) {
    Channel& link = channels_[channel];
    // False for an attempt the host has given up: StartDisconnect changes both the state and the
    // generation.
    if (link.generation != generation || link.state != LinkState::kSetup) return;
    std::string who = RemoteText(channel);
    std::string prefix = "(" + std::to_string(channel) + ") ";
    switch (rule.outcome) {
      case ConnectOutcome::kConnect: {
        MonitorOwn(link.remote, OwnCall(), Reversed(link.via), "UA-", "", t);
        Connected(channel, t);
        // Must follow Connected, because StationSend refuses a link in another state.
        if (!rule.greeting.empty()) StationSend(channel, rule.greeting, t);
        // Data the host sent during setup goes out now, in its original order and after the
        // greeting.
        std::vector<std::string> held = std::move(link.held);
        link.held.clear();
        for (const std::string& data : held) DeliverToStation(channel, data, t);
        break;
      }
      case ConnectOutcome::kBusy:
        MonitorOwn(link.remote, OwnCall(), Reversed(link.via), "DM-", "", t);
        QueueStatus(channel, prefix + "BUSY fm " + who, t);
        EndLink(channel);
        break;
      case ConnectOutcome::kFail:
        QueueStatus(channel, prefix + "LINK FAILURE with " + who, t);
        EndLink(channel);
        break;
    }
  });
  return ConnectResult::kStarted;
}

// Returns false just for an idle channel. Repeating the request while a disconnect is running
// succeeds without a second DISC frame.
bool Tnc::StartDisconnect(int channel, Time now) {
  Channel& c = channels_[channel];
  if (c.state == LinkState::kIdle) return false;
  if (c.state == LinkState::kDisconnecting) return true;
  if (radio_) {
    // A link still being set up is ended once it is up (see RadioConnected).
    c.state = LinkState::kDisconnecting;
    radio_->Disconnect(channel, c.remote);
    return true;
  }
  MonitorOwn(OwnCall(), c.remote, c.via, "DISC+", "", now);
  c.state = LinkState::kDisconnecting;
  // Cancels what was scheduled for the link so far: a connect outcome, acknowledgements and
  // replies.
  unsigned generation = ++c.generation;
  scheduler_.At(now + options_.discDelay, [this, channel, generation](Time t) {
    Channel& link = channels_[channel];
    // If the station disconnects first, StationDisconnect has already ended the link and reported
    // it, and this task must not report it again.
    if (link.generation != generation || link.state != LinkState::kDisconnecting) return;
    MonitorOwn(link.remote, OwnCall(), Reversed(link.via), "UA-", "", t);
    std::string text = "(" + std::to_string(channel) + ") DISCONNECTED fm " + RemoteText(channel);
    EndLink(channel);
    QueueStatus(channel, text, t);
  });
  return true;
}

void Tnc::SendInfo(int channel, const std::string& data, Time now) {
  if (channel == 0) {
    // With a radio set, MonitorOwn returns at once, so the frame is not shown twice.
    if (radio_) radio_->Unproto(unprotoCall_, unprotoVia_, data);
    MonitorOwn(OwnCall(), unprotoCall_, unprotoVia_, "UI^", data, now);
    return;
  }
  Channel& c = channels_[channel];
  switch (c.state) {
    case LinkState::kConnected:
      if (radio_) {
        c.received += data;
        radio_->Send(channel, c.remote, data);
        break;
      }
      DeliverToStation(channel, data, now);
      break;
    case LinkState::kSetup:
      // Held until the link is up; StartConnect's task or RadioConnected passes it on, and EndLink
      // discards it if the attempt fails.
      c.held.push_back(data);
      break;
    default:
      Note("information on channel " + std::to_string(channel) + " without a link dropped", now);
      break;
  }
}

void Tnc::SendEmptyUnproto(Time now) {
  if (radio_) radio_->Unproto(unprotoCall_, unprotoVia_, "");
  MonitorOwn(OwnCall(), unprotoCall_, unprotoVia_, "UI^", "", now);
}

void Tnc::DeliverToStation(int channel, const std::string& data, Time now) {
  Channel& c = channels_[channel];
  // The first digit counts chunks received from the station, the second our own sends, both modulo
  // 8. On a fresh link two sends show as "I00^" and "I01^".
  MonitorOwn(OwnCall(), c.remote, c.via, "I" + Digit(c.vr) + Digit(c.vs) + "^", data, now);
  c.vs = (c.vs + 1) % 8;
  c.received += data;
  ++c.unacked;
  unsigned generation = c.generation;
  // One task per send, each taking back one from unacked. With equal delays the acknowledgement
  // runs before the reply below, since the scheduler keeps the order of adding.
  scheduler_.At(now + options_.ackDelay, [this, channel, generation](Time t) {
    Channel& link = channels_[channel];
    if (link.generation != generation || link.unacked == 0) return;
    --link.unacked;
    MonitorOwn(link.remote, OwnCall(), Reversed(link.via), "RR" + Digit(link.vs) + "v", "", t);
  });
  const DataRule& rule = dataRules_[channel];
  if (rule.kind == DataRule::kNone) return;
  // The reply text is fixed now and copied into the task, so a later change of the rule does not
  // alter it.
  std::string answer = rule.kind == DataRule::kEcho ? data : rule.reply;
  scheduler_.At(now + rule.delay, [this, channel, generation, answer](Time t) {
    Channel& link = channels_[channel];
    if (link.generation != generation || link.state != LinkState::kConnected) return;
    StationSend(channel, answer, t);
  });
}

// Returns an error text when the request itself is impossible. A call refused for lack of a
// channel is a valid outcome: it returns "" and shows up as a DM frame and a CONNECT REQUEST.
std::string Tnc::StationConnect(int channel, const std::string& call,
                                const std::vector<std::string>& via, Time now) {
  if (channel < 0 || channel > kLinkChannels)
    return "channel " + std::to_string(channel) + " takes no connects (1-" +
           std::to_string(kLinkChannels) + ")";
  if (call.empty()) return "no callsign";
  if (channel > 0 && channels_[channel].state != LinkState::kIdle)
    return "channel " + std::to_string(channel) + " is in use (" + RemoteText(channel) + ")";
  int other = ChannelOfStation(call);
  if (other >= 0) return call + " is already linked on channel " + std::to_string(other);
  if (channel == 0) {
    // Picks the lowest idle channel: with 1 in use and 2 idle it takes 2. If none is idle, channel
    // stays 0 and the call is refused below.
    for (int ch = 1; ch <= kLinkChannels && channel == 0; ++ch) {
      if (channels_[ch].state == LinkState::kIdle) channel = ch;
    }
  }
  MonitorOwn(call, OwnCall(), via, "SABM+", "", now);
  if (channel == 0 || ConnectedCount() >= maxConnections_) {
    MonitorOwn(OwnCall(), call, Reversed(via), "DM-", "", now);
    QueueStatus(0, "CONNECT REQUEST fm " + WithVia(call, via), now);
    Note(call + " refused (no free channel or Y limit)", now);
    return "";
  }
  MonitorOwn(OwnCall(), call, Reversed(via), "UA-", "", now);
  Channel& c = channels_[channel];
  c.remote = call;
  c.via = via;
  c.vs = c.vr = 0;
  c.unacked = 0;
  ++c.generation;
  Connected(channel, now);
  return "";
}

static std::string ChannelError(int channel, const char* what) {
  return "channel " + std::to_string(channel) + " " + what;
}

std::string Tnc::StationDisconnect(int channel, Time now) {
  if (channel < 1 || channel >= kChannelCount) return ChannelError(channel, "does not exist");
  Channel& c = channels_[channel];
  // kDisconnecting is accepted too, so a station can end the link while our own DISC is still
  // waiting for its answer.
  if (c.state != LinkState::kConnected && c.state != LinkState::kDisconnecting)
    return ChannelError(channel, "has no link");
  MonitorOwn(c.remote, OwnCall(), Reversed(c.via), "DISC+", "", now);
  MonitorOwn(OwnCall(), c.remote, c.via, "UA-", "", now);
  std::string text = "(" + std::to_string(channel) + ") DISCONNECTED fm " + RemoteText(channel);
  EndLink(channel);
  QueueStatus(channel, text, now);
  return "";
}

std::string Tnc::StationSend(int channel, const std::string& data, Time now) {
  if (channel < 1 || channel >= kChannelCount) return ChannelError(channel, "does not exist");
  Channel& c = channels_[channel];
  if (c.state != LinkState::kConnected) return ChannelError(channel, "is not connected");
  if (data.empty()) return "nothing to send";
  // At least 1, because a step of 0 would keep the loop below from ending.
  std::size_t paclen = std::clamp<std::size_t>(options_.paclen, 1, 256);
  // With paclen 256, 300 bytes on a fresh link go out as "I00^" with 256 bytes and "I01^" with 44,
  // then a single "RR2v" acknowledges both.
  for (std::size_t pos = 0; pos < data.size(); pos += paclen) {
    std::string chunk = data.substr(pos, paclen);
    MonitorOwn(c.remote, OwnCall(), Reversed(c.via), "I" + Digit(c.vs) + Digit(c.vr) + "^", chunk,
               now);
    c.vr = (c.vr + 1) % 8;
    Queue(channel, Answer{static_cast<std::uint8_t>(channel), kData, chunk}, now);
  }
  MonitorOwn(OwnCall(), c.remote, c.via, "RR" + Digit(c.vr) + "v", "", now);
  return "";
}

std::string Tnc::StationLinkReset(int channel, Time now) {
  if (channel < 1 || channel >= kChannelCount) return ChannelError(channel, "does not exist");
  Channel& c = channels_[channel];
  if (c.state != LinkState::kConnected) return ChannelError(channel, "is not connected");
  MonitorOwn(c.remote, OwnCall(), Reversed(c.via), "SABM+", "", now);
  MonitorOwn(OwnCall(), c.remote, c.via, "UA-", "", now);
  // The link stays connected with its numbering back at 0. The new generation drops
  // acknowledgements and replies scheduled before the reset; answers already queued stay readable.
  c.vs = c.vr = 0;
  c.unacked = 0;
  ++c.generation;
  QueueStatus(channel, "(" + std::to_string(channel) + ") LINK RESET fm " + RemoteText(channel),
              now);
  return "";
}

std::string Tnc::StationLinkFailure(int channel, Time now) {
  if (channel < 1 || channel >= kChannelCount) return ChannelError(channel, "does not exist");
  Channel& c = channels_[channel];
  if (c.state != LinkState::kConnected) return ChannelError(channel, "is not connected");
  // No frames are shown for a failure, and the text is built before EndLink clears the callsign.
  std::string text = "(" + std::to_string(channel) + ") LINK FAILURE with " + RemoteText(channel);
  EndLink(channel);
  QueueStatus(channel, text, now);
  return "";
}

void Tnc::SetMyCall(const std::string& call) {
  std::string before = myCall_;
  // Stored before the radio is told, so OwnCall is already up to date during that call. A change
  // of case alone is not passed on.
  myCall_ = call;
  if (radio_ && !EqualsNoCase(before, call)) radio_->MyCallChanged(before, call);
}

void Tnc::RadioConnected(int channel, Time now) {
  Channel& c = channels_[channel];
  if (c.state == LinkState::kDisconnecting) {
    // The program gave up while the link was being set up; the modem ignores a disconnect
    // request in that phase, so it goes again now that the link is up.
    radio_->Disconnect(channel, c.remote);
    return;
  }
  // A report for an idle or already connected channel is ignored, so the host does not get a
  // second CONNECTED message.
  if (c.state != LinkState::kSetup) return;
  Connected(channel, now);
  std::vector<std::string> held = std::move(c.held);
  c.held.clear();
  for (const std::string& data : held) {
    // SendInfo kept this data in held without recording it, so it is added to received here.
    c.received += data;
    radio_->Send(channel, c.remote, data);
  }
}

// Returns the channel given to the station, or -1 when the limit is reached or none is idle. The
// refusal is reported on channel 0, and radio_ is not called here, so the caller has to act on -1.
int Tnc::RadioIncoming(const std::string& call, const std::vector<std::string>& via, Time now) {
  int channel = 0;
  if (ConnectedCount() < maxConnections_) {
    for (int ch = 1; ch <= kLinkChannels && channel == 0; ++ch) {
      if (channels_[ch].state == LinkState::kIdle) channel = ch;
    }
  }
  if (channel == 0) {
    QueueStatus(0, "CONNECT REQUEST fm " + WithVia(call, via), now);
    return -1;
  }
  Channel& c = channels_[channel];
  c.remote = call;
  c.via = via;
  c.unacked = 0;
  ++c.generation;
  Connected(channel, now);
  return channel;
}

void Tnc::RadioLinkEnded(int channel, LinkEnd how, Time now) {
  Channel& c = channels_[channel];
  // An end reported twice produces one message, as the first report leaves the channel idle.
  if (c.state == LinkState::kIdle) return;
  std::string prefix = "(" + std::to_string(channel) + ") ";
  std::string text;
  if (how == LinkEnd::kFailure) {
    text = prefix + "LINK FAILURE with " + RemoteText(channel);
  } else if (how == LinkEnd::kBusy && c.state == LinkState::kSetup) {
    text = prefix + "BUSY fm " + RemoteText(channel);
  } else {
    text = prefix + "DISCONNECTED fm " + RemoteText(channel);
  }
  EndLink(channel);
  QueueStatus(channel, text, now);
}

void Tnc::RadioLinksLost(Time now) {
  for (int ch = 1; ch < kChannelCount; ++ch) {
    if (channels_[ch].state != LinkState::kIdle) RadioLinkEnded(ch, LinkEnd::kFailure, now);
  }
}

// Removes the link status messages of every channel and returns them in channel order, oldest
// first within a channel. Data and monitor answers stay queued in their order.
std::vector<Answer> Tnc::TakeStatusAnswers() {
  std::vector<Answer> taken;
  for (Channel& c : channels_) {
    for (auto it = c.waiting.begin(); it != c.waiting.end();) {
      if (it->code == kLinkStatus) {
        taken.push_back(std::move(*it));
        // erase returns the next element, so the iterator must not be advanced again here.
        it = c.waiting.erase(it);
      } else {
        ++it;
      }
    }
  }
  return taken;
}

}  // namespace tncsim
