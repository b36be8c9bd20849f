// How the program talks to the TNC: requests go into the TxFrame queue of LinkShared, the
// echo of what was sent goes into the channel's receive ring.
//
// HostLink holds nothing but two references, so it is cheap to make where it is needed:
//   HostLink link(state, tones);
//   link.SendHostCmd(0, "m n", state.settings.EchoTncCommands);
//   link.SendHostData(2, "Hallo\r", 1);
// Any thread may send; producers are serialised by the queue's producer mutex.
#pragma once

#include <string_view>

namespace qvrx {

struct LinkShared;
class Tones;

class HostLink {
 public:
  HostLink(LinkShared& state, Tones& tones) : state_(state), tones_(tones) {}

  // Stores one request. While the queue is full it waits up to five times, each time with a
  // 2000 Hz and a 2200 Hz tone of 50 ms and a pause (TxFrameQueue::FullWaitMs in all); a
  // wait ends early when an entry is freed. Returns 1 when stored, 0 when the queue stayed
  // full ("WriteFrameBuf QUEUE FULL !") or the payload does not fit an entry (more than 259
  // bytes). The numbers are stored as single bytes; the payload is copied with a zero byte.
  int WriteFrameBuf(int kind, int channel, int code, int lenByte, std::string_view payload);

  // A command frame. An empty command is not sent; one longer than 256 characters is refused
  // with "SendHostCmd: Command too long !" (number: its length). With `echo` the ring of the
  // channel gets "* ", the command and a line feed, marked as own text.
  void SendHostCmd(int channel, std::string_view text, int echo);

  // Information frames. An empty text is not sent; a text longer than 256 characters goes out
  // as several frames of 256 (the last one shorter), in order and with no other request of
  // this program between them. With `echo` the characters sent go into the channel's ring
  // marked as own text and the channel's PollState becomes busy. When the queue stays
  // full, the rest of the text is dropped with "SendHostData: TxFrame-Queue full !".
  void SendHostData(int channel, std::string_view text, int echo);

  // The extended poll: the command G on channel 255 (no echo).
  void SendExtendedPoll();

 private:
  void Echo(int channel, std::string_view text);

  LinkShared& state_;
  Tones& tones_;
};

}  // namespace qvrx
