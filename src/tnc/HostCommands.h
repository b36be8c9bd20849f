// The TNC's command interpreter: one command line on one channel gives one answer, the same in
// host mode (command frames) and in terminal mode (ESC command lines).
#pragma once

#include <cstdint>
#include <string_view>

#include "tnc/HostFrame.h"
#include "tnc/Tnc.h"

namespace tncsim {

struct CommandResult {
  Answer answer;
  enum class HostSwitch { kNone, kEnter, kLeave } hostSwitch = HostSwitch::kNone;
};

class HostCommands {
 public:
  explicit HostCommands(Tnc& tnc) : tnc_(tnc) {}

  CommandResult Run(std::uint8_t channel, std::string_view line, bool hostMode, Time now);

 private:
  Answer Connect(std::uint8_t channel, const std::string& args, Time now);
  Answer Disconnect(std::uint8_t channel, Time now);
  Answer Clock(std::uint8_t channel, const std::string& args, Time now);
  Answer MonitorMode(std::uint8_t channel, const std::string& args);
  Answer Parameter(std::uint8_t channel, char letter, const std::string& args);

  Tnc& tnc_;
};

}  // namespace tncsim
