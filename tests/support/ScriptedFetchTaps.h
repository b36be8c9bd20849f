// A test double for what the fetch hands on: the program's own scanner, logfile writer and
// remote command hand-over, each replaced by the member a test gives. A scanner given replaces
// the program's whole: it sees the station's bytes and is told nothing of the TNC's status
// messages, which only the program's scanner needs.
#pragma once

#include <functional>
#include <string_view>

#include "session/Fetch.h"

namespace qvrx::test {

class ScriptedFetchTaps : public DefaultFetchTaps {
 public:
  using DefaultFetchTaps::DefaultFetchTaps;

  std::function<void(int channel, char byte)> scanReceivedChar;
  std::function<void(int channel, std::string_view line)> remoteCommand;
  std::function<void(int channel, std::string_view text)> writeLog;
  std::function<void(int channel)> afterDrain;

  void ScanReceivedChar(int channel, char byte) override {
    if (scanReceivedChar) {
      scanReceivedChar(channel, byte);
    } else {
      DefaultFetchTaps::ScanReceivedChar(channel, byte);
    }
  }
  void ScanStatusMessage(int channel) override {
    if (!scanReceivedChar) DefaultFetchTaps::ScanStatusMessage(channel);
  }
  void RemoteCommand(int channel, std::string_view line) override {
    if (remoteCommand) remoteCommand(channel, line);
  }
  void WriteLog(int channel, std::string_view text) override {
    if (writeLog) {
      writeLog(channel, text);
    } else {
      DefaultFetchTaps::WriteLog(channel, text);
    }
  }
  void AfterDrain(int channel) override {
    if (afterDrain) afterDrain(channel);
  }
};

}  // namespace qvrx::test
