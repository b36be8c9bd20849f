// What a test reads back out of the shared state: the queued frames and a ring's contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"

namespace qvrx::test {

// Takes every queued frame, as "channel code text".
inline std::vector<std::string> TakeFrames(ProgramState& state) {
  std::vector<std::string> out;
  TxFrame f;
  while (state.TxQueue.Take(f)) {
    out.push_back(std::to_string(f.Channel) + " " + std::to_string(f.Code) + " " +
                  std::string(f.FrameBytes()));
  }
  return out;
}

// What the ring of `channel` holds, each byte followed by its mark: "H1a1...".
inline std::string RingContents(const ProgramState& state, int channel) {
  std::string out;
  const RxRing& r = state.channels[channel].Ring;
  for (std::uint32_t i = r.ReadIndex(); i != r.WriteIndex(); i = (i + 1) % kRxRingSize) {
    out += static_cast<char>(r.DataAt(i));
    out += static_cast<char>('0' + r.MarkAt(i));
  }
  return out;
}

}  // namespace qvrx::test
