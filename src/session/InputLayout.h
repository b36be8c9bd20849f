// Where the input dialogs go: over the top of CurrentChannel's frame, directly below its title
// bar, as wide as the frame within its borders; the history above the input field, the buttons
// below it. All values are screen pixels, y growing downwards.
#pragma once

namespace qvrx {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

struct InputMetrics {
  int lineHeight = 16;   // of the input field's font
  int avgCharWidth = 8;  // of the input field's font
  int scrollBarWidth = 16;
  int border = 4;      // the frame's sizing border
  int fieldFrame = 0;  // what a field needs beyond its text area, both sides together
  int buttonHeight = 24;
  int entryHeight = 24;  // the command dialog's one-line entry field
  int width80 = 0;       // the width 80 characters take; 0: 80 average widths
};

inline constexpr int kMinHistoryDialogHeight = 120;
inline constexpr int kMinHistoryHeight = 10;  // a smaller history area is hidden
inline constexpr int kMaxColumns = 80;
inline constexpr int kInputGap = 4;

struct InputPlacement {
  Box dialog;       // on the screen
  Box history;      // within the dialog; height 0 when hidden
  Box input;        // within the dialog
  int buttonY = 0;  // top of the button row within the dialog
  int columns = 0;  // the column count shown as "[%d]"
};

// `client`: the frame's area below its title bar and within its borders (screen pixels);
// `frameHeight`: the whole frame's height.
InputPlacement PlaceCommandDialog(const Box& client, int frameHeight, bool historyOn,
                                  const InputMetrics& m);
// `lines`: the number of lines the text field holds now (at least 1).
InputPlacement PlaceTextDialog(const Box& client, int frameHeight, bool historyOn, bool max80,
                               int lines, const InputMetrics& m);

}  // namespace qvrx
