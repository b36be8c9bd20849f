#include "session/LinkStatusLine.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/Bounds.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"

namespace qvrx {

namespace {

constexpr std::array<const char*, kLinkStateNames> kStateNames{
    "Disconnected", "LinkSetup",  "FrameReject", "DiscRequest", "InfoTransfer", "RejectSent",
    "WaitAck",      "DeviceBusy", "RemoteBusy",  "BothBusy",    "WaitDevBusy",  "WaitRemBusy",
    "WaitBothBusy", "RejDevBusy", "RejRemBusy",  "RejBothBusy", "StatusUnknown"};

// A token as a decimal integer: leading white space, an optional sign, digits; anything else
// ends the number, and no digits give 0. Counted modulo 65536, so any length of digits stays
// defined and the result is the number taken as an unsigned 16-bit value.
std::uint16_t TokenValue(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || (token[i] >= '\t' && token[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::uint32_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
    value = (value * 10 + static_cast<std::uint32_t>(token[i] - '0')) & 0xFFFFu;
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<std::uint16_t>(value);
}

// Six tokens separated by blanks (only the blank counts); missing ones are empty.
std::array<std::string_view, 6> SplitTokens(std::string_view text) {
  std::array<std::string_view, 6> tokens{};
  std::size_t pos = 0;
  for (auto& token : tokens) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    token = text.substr(start, pos - start);
  }
  return tokens;
}

class BusyGuard {
 public:
  explicit BusyGuard(std::atomic<bool>& flag) : flag_(flag) {}
  // Waits up to `ms` for the flag to come free; true once it is ours.
  bool Acquire(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (flag_.exchange(true)) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    owned_ = true;
    return true;
  }
  ~BusyGuard() {
    if (owned_) flag_ = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  std::atomic<bool>& flag_;
  bool owned_ = false;
};

}  // namespace

const char* LinkStateName(int state) {
  return state >= 0 && state < kLinkStateNames ? kStateNames[state] : nullptr;
}

std::string LinkStateText(unsigned state) {
  const char* name = state < static_cast<unsigned>(kLinkStateNames) ? kStateNames[state] : nullptr;
  return name ? std::string(name) : std::to_string(state);
}

std::string FormatLinkStatusLine(std::string_view linkStatusText) {
  const auto tokens = SplitTokens(linkStatusText);
  std::array<unsigned, 6> n{};
  for (std::size_t i = 0; i < tokens.size(); ++i) n[i] = TokenValue(tokens[i]);
  return "UnDisp: " + std::to_string(n[1]) + "  UnSent: " + std::to_string(n[2]) +
         "  UnAckd: " + std::to_string(n[3]) + "  Retry: " + std::to_string(n[4]) + "    " +
         LinkStateText(n[5]) + "  ";
}

LinkStatusLine::LinkStatusLine(ProgramState& state, Tones& tones, SessionWindows& windows)
    : state_(state), link_(state, tones), windows_(windows) {}

void LinkStatusLine::RequestRhythm(int channel, bool pollEnabled) {
  const int interval = InRange(state_, kLinkPollIntervalRange, state_.settings.LinkPollInterval);
  if (!pollEnabled || interval == 0 || channel < 1 || channel >= kChannels) return;
  ChannelState& c = state_.channels[channel];
  const int before = c.CntLinkPoll++;
  if (before <= interval) return;
  c.CntLinkPoll = 0;
  // The gate left room for this tick's frames; a queue filled up meanwhile is not waited for
  // on the GUI thread: the request is simply made next time.
  if (!state_.TxQueue.IsFull()) {
    if (c.TitleRestoreDue.exchange(false)) {
      // The connect-status request takes this turn: its answer replaces a damaged title. Sent
      // instead of "l", so that no link-status answer can be taken for it.
      c.ConnStatusRequested = true;
      link_.SendHostCmd(channel, "c", 0);
    } else {
      link_.SendHostCmd(channel, "l", 0);
    }
  }
  if (c.CntDisableCTEXT != 0) --c.CntDisableCTEXT;

  const std::string answer = c.LinkStatusText.Get();
  if (answer == c.PrevLinkStatusText.Get()) return;
  c.PrevLinkStatusText.Set(answer);
  if (state_.settings.LinkStatusLine) ShowLinkStatus(channel);
  DetectChange(channel);
}

bool LinkStatusLine::ShowLinkStatus(int channel) {
  if (channel < 1 || channel >= kChannels) return false;
  BusyGuard busy(showBusy_);
  if (!busy.Acquire(kShowStatusWaitMs)) return false;
  const std::string text = FormatLinkStatusLine(state_.channels[channel].LinkStatusText.Get());
  windows_.ShowStatus(channel, text);
  return true;
}

void LinkStatusLine::DetectChange(int channel) {
  ChannelState& c = state_.channels[channel];
  const TncLinkState now = c.LinkState.load();
  if (now != c.PrevLinkState) {
    if (c.PrevLinkState == TncLinkState::kDisconnected && now == TncLinkState::kInfoTransfer &&
        c.CntDisableCTEXT == 0) {
      c.PassiveNoticeCount = kPassiveNoticeTicks;
      if (state_.settings.ConnectTextActive) windows_.StartConnectText(channel);
    }
    if (now == TncLinkState::kDisconnected) c.CntDisableCTEXT = 0;
    c.PrevLinkState = now;
    windows_.LabelSessionButtons();
  }
  if (now == TncLinkState::kInfoTransfer) c.CntDisableCTEXT = 0;
}

void LinkStatusLine::ToggleLinkStatusLine(Prompts& prompts) {
  Settings& s = state_.settings;
  s.LinkStatusLine = s.LinkStatusLine ? 0 : 1;
  if (!s.LinkStatusLine) {
    windows_.DetachStatusLines();
  } else {
    prompts.Message(kLinkLineRestartTitle, kLinkLineRestartText, BoxIcon::Information);
  }
}

}  // namespace qvrx
