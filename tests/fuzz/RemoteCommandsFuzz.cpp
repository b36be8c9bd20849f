// The received-text scanner with the remote commands: the input (after one option byte) is what
// a station sends on a session, fed as the fetch does, the answers run at the end of the fetch.
// Whatever the station sends, the only file that can go out is QVRX.RMI or QVRX.RMH, the only
// TNC command is the disconnect, and every answer goes to the channel that asked.
// Option byte: bits 0-1 the session (1..4), bit 2 remote commands allowed, bit 3 an ASCII send
// runs, bit 4 remote echo.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/ProgramState.h"
#include "fuzz/FuzzSupport.h"
#include "session/Capture.h"
#include "session/RemoteCommands.h"
#include "support/ScriptedSenders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::Input in(data, size);
  const std::uint8_t options = in.Byte();
  auto state = std::make_unique<ProgramState>();
  const int channel = 1 + (options & 3);
  state->channels[channel].RemoteAllowed = (options >> 2) & 1;
  state->channels[channel].SendActive = (options >> 3) & 1;
  state->RemoteEcho = (options >> 4) & 1;
  state->settings.MyCall = "DL1ABC";

  test::ScriptedSenders senders;
  senders.sendHostData = [&](int ch, std::string_view, int) { FUZZ_CHECK(ch == channel); };
  senders.sendHostCmd = [&](int ch, std::string_view command, int) {
    FUZZ_CHECK(ch == channel);
    FUZZ_CHECK(command == kRemoteDisconnect);
  };
  senders.startAsciiSend = [&](const std::string& name, int ch, int quiet) {
    FUZZ_CHECK(ch == channel && quiet == 1);
    FUZZ_CHECK(name == kRemoteInfoFile || name == kRemoteHelpFile);
    return 0;
  };
  RemoteCommands remote(*state, senders);
  const RemoteCommandHook hook = [&](int ch, std::string_view line) {
    FUZZ_CHECK(ch == channel);
    remote.RemoteCommand(ch, line);
  };
  for (char c : in.Rest()) ScanReceivedChar(*state, channel, c, hook);
  for (const RemoteAction& a : remote.Queued(channel)) {
    if (a.kind == RemoteAction::Kind::kSendFile)
      FUZZ_CHECK(a.text == kRemoteInfoFile || a.text == kRemoteHelpFile);
  }
  remote.RunQueued(channel);
  FUZZ_CHECK(remote.Queued(channel).empty());
  for (int ch = 0; ch < kChannels; ++ch) EndCapture(*state, ch);
  return 0;
}
