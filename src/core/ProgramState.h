// The program's whole state: the half the serial worker shares with the windows (LinkShared)
// and the half only the GUI thread uses (GuiState), with the five channel records. One object
// is created at start-up and handed by reference to whoever needs it; a test builds a fresh
// one in a line. Code that needs only one half takes and includes only that half.
#pragma once

#include <array>
#include <memory>

#include "core/ChannelState.h"
#include "core/GuiState.h"
#include "core/LinkShared.h"

namespace qvrx {

class ChannelArray {
 public:
  ChannelArray() {
    for (int ch = 0; ch < kChannels; ++ch) channels_[ch] = std::make_unique<ChannelState>(ch);
  }
  ChannelState& operator[](int ch) { return *channels_.at(ch); }
  const ChannelState& operator[](int ch) const { return *channels_.at(ch); }
  // The records' link parts, for LinkShared.
  std::array<ChannelLink*, kChannels> Links() {
    std::array<ChannelLink*, kChannels> links{};
    for (int ch = 0; ch < kChannels; ++ch) links[ch] = channels_[ch].get();
    return links;
  }

 private:
  std::array<std::unique_ptr<ChannelState>, kChannels> channels_;
};

// Owns the channel records; a base of ProgramState so that they exist before LinkShared.
struct ChannelRecords {
  ChannelArray channels;
};

struct ProgramState : ChannelRecords, LinkShared, GuiState {
  ProgramState() : LinkShared(ChannelRecords::channels.Links()) {}
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;
  // The whole records; LinkShared::channels gives their link parts.
  using ChannelRecords::channels;
};

}  // namespace qvrx
