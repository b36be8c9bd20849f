/*
 * Translates between the TNC model and the AGW frames of a soundcard modem. The model's requests
 * (Connect, Send and the other Radio methods) leave through Put, and Receive turns the modem's
 * frames into calls on tnc_, finding the channel by the remote call. After a Send, and later from
 * Tick, 'Y' queries ask how many frames are still unacknowledged; outstanding_ keeps their state
 * per channel. Begin has to run first on a new connection, and Receive and Tick need times from
 * the same clock.
 */
#include "tnc/AgwModem.h"

#include <algorithm>

#include "tnc/Ax25Monitor.h"

namespace tncsim {

namespace {

// The pause between the modem's answer to one 'Y' and the next query while frames remain
// unacknowledged.
constexpr Time kOutstandingInterval = 300 * kMillisecond;

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// "dl1aaa-0" becomes "DL1AAA", while "DL1AAA-10" stays as it is, since its last two characters are
// "10".
std::string NormalCall(const std::string& call) {
  std::string c = ToUpper(Trim(call));
  if (c.size() > 2 && c.compare(c.size() - 2, 2, "-0") == 0) c.resize(c.size() - 2);
  return c;
}

AgwModem::AgwModem(Tnc& tnc, int radioPort, Writer write, NoteSink note)
    : tnc_(tnc), port_(radioPort), write_(std::move(write)), note_(std::move(note)) {}

std::string AgwModem::OwnCall() const {
  return tnc_.MyCall().empty() ? "NOCALL" : NormalCall(tnc_.MyCall());
}

void AgwModem::Note(const std::string& text) const {
  if (note_) note_(text);
}

void AgwModem::Put(char kind, const std::string& from, const std::string& to,
                   const std::string& data, std::uint8_t pid) {
  AgwFrame f;
  f.port = static_cast<std::uint8_t>(port_);
  f.kind = kind;
  f.pid = pid;
  f.from = from;
  f.to = to;
  f.data = data;
  write_(EncodeAgw(f));
}

// registered_ is emptied first so that MyCallChanged sends no 'x' for a call registered on the
// former connection. portList_ keeps its old text until a 'G' answer comes, so wait for
// PortListSeen() before relying on PortOffered().
void AgwModem::Begin() {
  registered_.clear();
  portListSeen_ = false;
  outstanding_ = {};
  Put('R', "", "", "");
  Put('G', "", "", "");
  Put('k', "", "", "");
  Put('m', "", "", "");
  if (!tnc_.MyCall().empty()) MyCallChanged("", tnc_.MyCall());
}

bool AgwModem::PortOffered() const {
  std::vector<int> ports = AgwPortNumbers(portList_);
  return std::find(ports.begin(), ports.end(), port_) != ports.end();
}

// Returns the first channel with a link to `call`, or -1. The search starts at 1 because channel 0
// is the unproto channel; idle channels are skipped, whatever remote call they may still hold.
int AgwModem::ChannelOf(const std::string& call) const {
  std::string wanted = NormalCall(call);
  for (int ch = 1; ch < kChannelCount; ++ch) {
    if (tnc_.State(ch) != LinkState::kIdle && NormalCall(tnc_.Remote(ch)) == wanted) return ch;
  }
  return -1;
}

void AgwModem::Receive(const AgwFrame& frame, Time now) {
  const char kind = frame.kind;
  // 'R' and 'G' concern the whole modem, so they are handled before frames of other radio ports
  // are dropped.
  if (kind == 'R') {
    auto major = ReadAgwU32(frame.data);
    auto minor = frame.data.size() >= 8 ? ReadAgwU32(frame.data.substr(4)) : std::nullopt;
    Note("modem AGW version " + std::to_string(major.value_or(0)) + "." +
         std::to_string(minor.value_or(0)));
    return;
  }
  if (kind == 'G') {
    portList_ = frame.data;
    while (!portList_.empty() && portList_.back() == '\0') portList_.pop_back();
    portListSeen_ = true;
    Note("modem ports: " + portList_);
    return;
  }
  if (frame.port != port_) return;  // traffic of another radio port
  switch (kind) {
    case 'X':
      if (frame.data.empty() || frame.data[0] != 1) Note("modem refused to register " + frame.from);
      return;
    case 'C': {
      if (Contains(frame.data, "CONNECTED To")) {
        if (tnc_.RadioIncoming(NormalCall(frame.from), {}, now) < 0) {
          Note(frame.from + " refused: no free channel");
          // The remote station is the sender of the modem's frame, so the two calls change places
          // in the reply.
          Put('d', frame.to, frame.from, "");
        }
        return;
      }
      int ch = ChannelOf(frame.from);
      if (ch < 0) {
        Note("link to " + frame.from + " that no channel asked for, ended");
        Put('d', frame.to, frame.from, "");
        return;
      }
      tnc_.RadioConnected(ch, now);
      return;
    }
    case 'd': {
      int ch = ChannelOf(frame.from);
      if (ch < 0) return;
      // The state has to be read before RadioLinkEnded is called: an end during setup counts as a
      // refusal, an end after it as a normal disconnect.
      LinkEnd how = Contains(frame.data, "RETRYOUT")      ? LinkEnd::kFailure
                    : tnc_.State(ch) == LinkState::kSetup ? LinkEnd::kBusy
                                                          : LinkEnd::kDisconnected;
      tnc_.RadioLinkEnded(ch, how, now);
      // A query still marked as asked would stop Tick from asking for the next link on this
      // channel.
      outstanding_[ch] = {};
      return;
    }
    case 'D': {
      int ch = ChannelOf(frame.from);
      std::string error = ch < 0 ? "no link" : tnc_.StationSend(ch, frame.data, now);
      if (!error.empty()) Note("information from " + frame.from + " dropped: " + error);
      return;
    }
    case 'Y': {
      int ch = ChannelOf(frame.to);
      if (ch < 0) ch = ChannelOf(frame.from);
      auto frames = ReadAgwU32(frame.data);
      if (ch < 0 || !frames) return;
      Outstanding& o = outstanding_[ch];
      o.asked = false;
      // The limit is applied while the count is unsigned, so 4000000000 becomes 127 and not a
      // negative int.
      tnc_.RadioUnacked(ch, static_cast<int>(std::min<std::uint32_t>(*frames, 127)));
      // More data went out after this query, so its count may be too low; the next query follows
      // at once, without the interval.
      if (o.again) {
        AskOutstanding(ch);
      } else {
        o.next = now + kOutstandingInterval;
      }
      return;
    }
    case 'K':
      if (frame.data.size() > 1) {
        if (auto m = links_.Decode(std::string_view(frame.data).substr(1))) tnc_.Monitor(*m, now);
      }
      return;
    case 'T':
      // The raw monitor shows only what the modem received; its text monitor also shows
      // what it sent.
      if (auto m = ParseMonitorText(frame.data)) {
        links_.Learn(*m);
        tnc_.Monitor(*m, now);
      }
      return;
    default:
      return;
  }
}

void AgwModem::AskOutstanding(int channel) {
  Outstanding& o = outstanding_[channel];
  o.again = false;
  o.asked = true;
  Put('Y', OwnCall(), NormalCall(tnc_.Remote(channel)), "");
}

// Channels with a query under way are skipped. The others are asked again when data was sent
// meanwhile, or when frames are unacknowledged and the interval is over.
void AgwModem::Tick(Time now) {
  for (int ch = 1; ch < kChannelCount; ++ch) {
    Outstanding& o = outstanding_[ch];
    if (o.asked || tnc_.State(ch) == LinkState::kIdle) continue;
    if (o.again || (tnc_.Unacked(ch) > 0 && now >= o.next)) AskOutstanding(ch);
  }
}

// This just sends the requests. The channels stay busy until the modem's 'd' frames have passed
// through Receive, so keep feeding it until LinksDown() is true.
void AgwModem::DisconnectAll() {
  for (int ch = 1; ch < kChannelCount; ++ch) {
    if (tnc_.State(ch) != LinkState::kIdle) Put('d', OwnCall(), NormalCall(tnc_.Remote(ch)), "");
  }
}

bool AgwModem::LinksDown() const {
  for (int ch = 1; ch < kChannelCount; ++ch) {
    if (tnc_.State(ch) != LinkState::kIdle) return false;
  }
  return true;
}

void AgwModem::Connect(int, const std::string& call, const std::vector<std::string>& via) {
  if (via.empty()) {
    Put('C', OwnCall(), NormalCall(call), "");
  } else {
    std::vector<std::string> digis;
    for (const std::string& d : via) digis.push_back(NormalCall(d));
    Put('v', OwnCall(), NormalCall(call), AgwViaField(digis));
  }
}

void AgwModem::Disconnect(int, const std::string& call) {
  Put('d', OwnCall(), NormalCall(call), "");
}

void AgwModem::Send(int channel, const std::string& call, const std::string& data) {
  // 600 bytes go out as frames of 256, 256 and 88 bytes, each with PID F0 (no layer 3).
  for (std::size_t pos = 0; pos < data.size(); pos += 256)
    Put('D', OwnCall(), NormalCall(call), data.substr(pos, 256), 0xF0);
  Outstanding& o = outstanding_[channel];
  if (o.asked) {
    o.again = true;
  } else {
    AskOutstanding(channel);
  }
}

void AgwModem::Unproto(const std::string& call, const std::vector<std::string>& via,
                       const std::string& data) {
  if (via.empty()) {
    Put('M', OwnCall(), NormalCall(call), data, 0xF0);
  } else {
    Put('V', OwnCall(), NormalCall(call), AgwViaField(via) + data, 0xF0);
  }
}

// The old registration is withdrawn before the new one is made. registered_ holds the call in the
// form that was sent, so the later 'x' names exactly what the 'X' registered.
void AgwModem::MyCallChanged(const std::string& before, const std::string& now) {
  (void)before;
  if (!registered_.empty()) Put('x', registered_, "", "");
  registered_ = now.empty() ? std::string() : NormalCall(now);
  if (!registered_.empty()) Put('X', registered_, "", "");
}

}  // namespace tncsim
