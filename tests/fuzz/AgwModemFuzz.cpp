// The TNC model's modem side fed from bytes: the input is what a soundcard modem sends over AGW
// (link events, information, raw and text monitor frames, answers), frame after frame, while
// the program polls every channel in host mode. Option byte: bit 0 turns the monitor on, bit 1
// starts an outgoing connect on channel 1 first, bit 2 lets the program send a line on every
// channel after each frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tnc/Agw.h"
#include "tnc/AgwModem.h"
#include "tnc/Engine.h"

namespace {

// One host-mode frame from the program, and the answer bytes checked frame by frame.
std::string Cmd(tncsim::Engine& engine, int channel, int code, std::string_view payload,
                tncsim::Time now) {
  std::string frame;
  frame += static_cast<char>(channel);
  frame += static_cast<char>(code);
  frame += static_cast<char>(payload.size() - 1);
  frame += payload;
  engine.Receive(frame, now);
  engine.Advance(now);
  return engine.TakeOutput(now);
}

// An answer is one frame: channel, code, then text up to a zero or length-1 and data.
void CheckAnswer(const std::string& a, int channel) {
  FUZZ_CHECK(a.size() >= 2);
  FUZZ_CHECK(static_cast<unsigned char>(a[0]) == channel);
  const int code = static_cast<unsigned char>(a[1]);
  FUZZ_CHECK(code <= 7);
  if (code == 0) {
    FUZZ_CHECK(a.size() == 2);
  } else if (code == 6 || code == 7) {
    FUZZ_CHECK(a.size() >= 3);
    FUZZ_CHECK(a.size() == 3u + static_cast<unsigned char>(a[2]) + 1u);
  } else {
    FUZZ_CHECK(a.back() == '\0');
    FUZZ_CHECK(a.find('\0', 2) == a.size() - 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  tncsim::EngineOptions engineOptions;
  engineOptions.tnc.clockStart = 1000000000;
  tncsim::Engine engine(engineOptions);
  tncsim::AgwParser sent;  // what the model wrote to the modem
  tncsim::AgwModem modem(engine.tnc(), 0, [&](const std::string& b) { sent.Push(b); });
  engine.tnc().SetRadio(&modem);
  tncsim::Time now = 0;
  modem.Begin();
  engine.Receive("\x1bJHOST 1\r", now);
  engine.TakeOutput(now);
  FUZZ_CHECK(engine.HostMode());
  Cmd(engine, 0, 1, "I DL1AAA", now);
  if (options & 1) Cmd(engine, 0, 1, "M UISC", now);
  if (options & 2) Cmd(engine, 1, 1, "C DL2BBB", now);

  tncsim::AgwParser parser;
  parser.Push(input);
  while (auto frame = parser.Next()) {
    now += 10000;
    modem.Receive(*frame, now);
    modem.Tick(now);
    for (int ch = 0; ch <= 4; ++ch) {
      // Everything waiting comes out one answer per poll, and then the poll answers 0.
      for (int polls = 0; polls < 1000; ++polls) {
        const std::string a = Cmd(engine, ch, 1, "G", now);
        CheckAnswer(a, ch);
        if (a.size() == 2) break;
        FUZZ_CHECK(polls < 999);
      }
      CheckAnswer(Cmd(engine, ch, 1, "L", now), ch);
      if ((options & 4) && ch > 0) Cmd(engine, ch, 0, "text\r", now);
    }
  }
  // What went to the modem is well-formed AGW, information in pieces of at most 256 bytes.
  while (auto f = sent.Next()) {
    if (f->kind == 'D') FUZZ_CHECK(f->data.size() <= 256);
  }
  FUZZ_CHECK(!sent.Broken());
  return 0;
}
