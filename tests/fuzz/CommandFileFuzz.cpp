// The TNC command-file reader: the input (after one option byte, bit 0 the echo) is TNC.INI.
// Every queued request must be a command frame of one piece on channel 0: not empty, at most 79
// bytes, without a line end, never a comment.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "fuzz/FuzzSupport.h"
#include "hostlink/TncInit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::Input in(data, size);
  const std::uint8_t options = in.Byte();
  const std::string path = (fuzz::WorkDir() / "TNC.INI").string();
  fuzz::WriteFile(path, in.Rest());

  auto state = std::make_unique<ProgramState>();
  state->settings.EchoTncCommands = options & 1;
  state->TxQueue.FullWaitMs = 0;  // a full queue refuses at once
  state->channels[0].Ring.NoteConsumer();
  fuzz::QuietTones tones;
  fuzz::QuietPrompts prompts;
  TncInit init(*state, tones, prompts, [] { return LocalDateTime{}; });

  const int descriptors = fuzz::OpenDescriptors();
  const int sent = init.SendTncCommandFile(path);
  FUZZ_CHECK(sent >= 0);
  FUZZ_CHECK(prompts.boxes == 0);
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);

  int taken = 0;
  TxFrame f;
  while (state->TxQueue.Take(f)) {
    ++taken;
    FUZZ_CHECK(f.Kind == kKindFrame && f.Channel == 0 && f.Code == kCodeCommand);
    const std::string_view command = f.FrameBytes();
    FUZZ_CHECK(!command.empty() && command.size() <= static_cast<std::size_t>(kCommandPieceMax));
    FUZZ_CHECK(command.find('\n') == std::string_view::npos);
    FUZZ_CHECK(command.front() != '#');
    FUZZ_CHECK(in.Rest().find(command) != std::string_view::npos);
  }
  FUZZ_CHECK(taken == std::min(sent, kTxQueueSize - 1));
  std::vector<char> buf(kReadBufSize);
  ReadRBuf(*state, 0, buf);
  return 0;
}
