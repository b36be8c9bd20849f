// A test double for the way remote commands' answers leave the program: it does what a test
// gives it (a member left empty does nothing; the ASCII send then answers 0).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "session/RemoteCommands.h"

namespace qvrx::test {

class ScriptedSenders : public RemoteSenders {
 public:
  std::function<void(int channel, std::string_view text, int echo)> sendHostData;
  std::function<void(int channel, std::string_view command, int echo)> sendHostCmd;
  std::function<int(const std::string& name, int channel, int quiet)> startAsciiSend;
  std::function<void()> ring;

  void SendHostData(int channel, std::string_view text, int echo) override {
    if (sendHostData) sendHostData(channel, text, echo);
  }
  void SendHostCmd(int channel, std::string_view command, int echo) override {
    if (sendHostCmd) sendHostCmd(channel, command, echo);
  }
  int StartAsciiSend(const std::string& name, int channel, int quiet) override {
    return startAsciiSend ? startAsciiSend(name, channel, quiet) : 0;
  }
  void Ring() override {
    if (ring) ring();
  }
};

}  // namespace qvrx::test
