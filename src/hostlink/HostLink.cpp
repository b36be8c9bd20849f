/*
 * Turns commands and text into TxFrame entries and echoes them into the channel's receive ring.
 * SendHostCmd and SendHostData check their input, then hand each piece to WriteFrameBuf, which
 * waits for room when the queue is full. The echo follows the storing, so it shows only what was
 * queued. A full queue is reported twice, by WriteFrameBuf and by its caller.
 */
#include "hostlink/HostLink.h"

#include <cstring>
#include <mutex>
#include <string>

#include "core/LinkShared.h"
#include "core/PollState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/FrameReader.h"
#include "platform/Tones.h"

namespace qvrx {

namespace {
constexpr int kFullWaits = 5;

bool SessionChannel(LinkShared& state, int channel, const char* routine) {
  if (channel >= 0 && channel < kChannels) return true;
  state.status.ReportInternalError(std::string(routine) + ": invalid channel", channel);
  return false;
}
}  // namespace

int HostLink::WriteFrameBuf(int kind, int channel, int code, int lenByte,
                            std::string_view payload) {
  // One byte of the entry is reserved for the closing zero, so a payload of exactly kTxPayloadSize
  // is refused too.
  if (payload.size() >= static_cast<std::size_t>(kTxPayloadSize)) {
    state_.status.ReportInternalError("WriteFrameBuf: payload too long",
                                      static_cast<int>(payload.size()));
    return 0;
  }
  TxFrame frame;
  frame.Kind = static_cast<std::uint8_t>(kind);
  frame.Channel = static_cast<std::uint8_t>(channel);
  frame.Code = static_cast<std::uint8_t>(code);
  frame.LenByte = static_cast<std::uint8_t>(lenByte);
  std::memcpy(frame.Payload.data(), payload.data(), payload.size());
  frame.Payload[payload.size()] = '\0';

  TxFrameQueue& queue = state_.TxQueue;
  // SendHostData already holds this mutex when it calls in, so it has to be one that the same
  // thread may lock again.
  std::lock_guard producers(queue.ProducerMutex());
  const std::uint64_t interrupts = queue.InterruptCount();
  for (int wait = 0; wait < kFullWaits; ++wait) {
    if (queue.TryStore(frame)) return 1;
    // A changed interrupt count calls the waiting off: the loop ends and the last attempt below is
    // skipped, so the request is refused.
    if (queue.InterruptCount() != interrupts) break;
    tones_.Beep(2000, 50);
    tones_.Beep(2200, 50);
    queue.WaitForRoom(queue.FullWaitMs, interrupts);
  }
  // The fifth wait may have made room after the loop's last attempt, so one more is made.
  if (queue.InterruptCount() == interrupts && queue.TryStore(frame)) return 1;
  state_.status.ReportInternalError("WriteFrameBuf QUEUE FULL !", 0);
  return 0;
}

void HostLink::SendHostCmd(int channel, std::string_view text, int echo) {
  if (text.empty()) return;
  if (!SessionChannel(state_, channel, "SendHostCmd")) return;
  if (text.size() > static_cast<std::size_t>(kMaxFramePayload)) {
    state_.status.ReportInternalError("SendHostCmd: Command too long !",
                                      static_cast<int>(text.size()));
    return;
  }
  // The length byte holds the length minus one, so that 256 characters still fit: "m n" gives 2,
  // 256 characters give 255. An empty text, which would give -1, has been turned away above.
  if (WriteFrameBuf(kKindFrame, channel, kCodeCommand, static_cast<int>(text.size()) - 1, text) ==
      0) {
    state_.status.ReportInternalError("SendHostCmd: TxFrame-Queue full !", 0);
    return;
  }
  if (echo != 0) {
    WriteRBuf(state_, channel, '*', kMarkEcho);
    WriteRBuf(state_, channel, ' ', kMarkEcho);
    Echo(channel, text);
    WriteRBuf(state_, channel, '\n', kMarkEcho);
  }
}

void HostLink::SendExtendedPoll() {
  if (WriteFrameBuf(kKindFrame, kExtendedPollChannel, kCodeCommand, 0, "G") == 0)
    state_.status.ReportInternalError("SendHostCmd: TxFrame-Queue full !", 0);
}

void HostLink::SendHostData(int channel, std::string_view text, int echo) {
  if (text.empty()) return;
  if (!SessionChannel(state_, channel, "SendHostData")) return;
  std::size_t sent = 0;
  bool full = false;
  {
    // Held across the pieces so that no other producer's request comes between them.
    std::lock_guard producers(state_.TxQueue.ProducerMutex());
    // 600 characters leave as 256, 256 and 88, with length bytes 255, 255 and 87. A refused piece
    // ends the loop, and `sent` then covers only the pieces before it.
    while (sent < text.size()) {
      const std::string_view piece = text.substr(sent, kMaxFramePayload);
      if (WriteFrameBuf(kKindFrame, channel, kCodeInfo, static_cast<int>(piece.size()) - 1,
                        piece) == 0) {
        full = true;
        break;
      }
      sent += piece.size();
    }
  }
  // The echo is written after the producer mutex is released: the ring lock may be held by a
  // thread that is itself waiting to send.
  if (full) state_.status.ReportInternalError("SendHostData: TxFrame-Queue full !", 0);
  if (echo != 0 && sent > 0) {
    Echo(channel, text.substr(0, sent));
    state_.channels[channel].PollState = PollLevel::kBusy;
  }
}

void HostLink::Echo(int channel, std::string_view text) {
  for (char c : text) WriteRBuf(state_, channel, c, kMarkEcho);
}

}  // namespace qvrx
