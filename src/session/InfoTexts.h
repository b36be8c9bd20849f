// The texts of the information dialog 720 for its users: a title and two lines (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvrx {

class Prompts;

struct InfoText {
  std::string title;
  std::string firstLine;
  std::string secondLine;
};

// A session logfile was closed.
InfoText LogfileClosedInfo(const std::string& logName, int channel, std::int64_t bytes);
// A station connected to us; `connectStatusText` is the channel's text in code page 850.
InfoText PassiveConnectInfo(std::string_view connectStatusText);
// An ASCII file send ended, at the end of the file or aborted.
InfoText AsciiSendEndedInfo(const std::string& sendName, bool aborted, std::int64_t bytes,
                            int channel);
// The serial interface was reset.
InfoText InterfaceResetInfo();

// Opens dialog 720 with the record (modal).
void ShowInformation(Prompts& prompts, const InfoText& info);

}  // namespace qvrx
