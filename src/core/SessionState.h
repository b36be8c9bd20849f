// What the monitor and session windows share for the whole run: the one input dialog and its
// result, the buffer a fetch drains a ring into, and the dialogs that may be open only once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/RxRing.h"

namespace qvrx {

inline constexpr char kKeyEscape = 27;  // asks for a command
inline constexpr char kKeyEnter = 13;   // asks for text (an empty dialog)

// The dialogs that may be open only once at a time, as far as the menus follow them. Text and
// command input is ProgramState::InputActive.
struct DialogFlags {
  int AsciiDlgChannel = 0;  // channel whose ASCII send or parameter dialog is open, 0 = none
  bool FontDlgOpen = false;
  bool ConnectListOpen = false;
  bool BellsDlgOpen = false;
  bool ChannelInfoOpen = false;
  // The logfile file dialog is up (for any channel), and the channel it serves.
  bool LogDlgOpen = false;
  int LogDlgChannel = 0;
};

struct SessionState {
  // The echo of the input dialog accepted last; Enter sends at once with it.
  bool InputEcho = false;
  int EchoMemoryText = 1;  // last echo state of the text dialog
  int EchoMemoryCmd = 0;   // and of the command dialog
  // Set by the open input dialog (InputDialog): brings it to the front.
  std::function<void()> FocusInputDialog;

  std::array<char, kReadBufSize> ReadBuf{};  // what a fetch takes out of a ring

  DialogFlags Dialogs;
  // The point size (16.16) last confirmed in a font dialog this run, where the next one starts;
  // 0 until then.
  std::int32_t FontPointSize = 0;
};

}  // namespace qvrx
