/*
 * Computes the input dialogs' geometry from plain numbers, without touching a window. Both entry
 * points choose the input field's size and leave the stacking to Place, which works upwards from
 * the bottom edge: buttons, input, then history in the rest.
 */
#include "session/InputLayout.h"

#include <algorithm>

namespace qvrx {

namespace {

int Margin(const InputMetrics& m) { return m.border + 5; }

// The dialog over the client area with the input field of height `inputH` above the buttons
// and the history filling what is left above it.
InputPlacement Place(const Box& client, int frameHeight, bool historyOn, int inputH, int inputW,
                     const InputMetrics& m) {
  const int margin = Margin(m);
  const int needed = margin + inputH + kInputGap + m.buttonHeight + margin;
  InputPlacement p;
  p.dialog = {client.x, client.y, std::max(1, client.w), needed};
  // With default metrics, a 32 pixel input needs 78; a frame 600 high gives max(200, 120, 78) =
  // 200, leaving the history 118.
  if (historyOn) p.dialog.h = std::max({frameHeight / 3, kMinHistoryDialogHeight, needed});
  p.buttonY = p.dialog.h - margin - m.buttonHeight;
  p.input = {margin, p.buttonY - kInputGap - inputH, std::max(1, inputW), inputH};
  const int historyH = p.input.y - kInputGap - margin;
  p.history = {margin, margin, p.input.w,
               historyOn && historyH >= kMinHistoryHeight ? historyH : 0};
  return p;
}

}  // namespace

InputPlacement PlaceCommandDialog(const Box& client, int frameHeight, bool historyOn,
                                  const InputMetrics& m) {
  InputPlacement p =
      Place(client, frameHeight, historyOn, m.entryHeight, client.w - 2 * Margin(m), m);
  p.history.w = p.input.w;
  return p;
}

InputPlacement PlaceTextDialog(const Box& client, int frameHeight, bool historyOn, bool max80,
                               int lines, const InputMetrics& m) {
  // One spare line is added, with a minimum of two.
  const int inputH = std::max(lines + 1, 2) * m.lineHeight + m.fieldFrame;
  int inputW = client.w - 2 * Margin(m);
  if (max80) {
    const int text = m.width80 > 0 ? m.width80 : kMaxColumns * m.avgCharWidth;
    inputW = std::min(inputW, text + m.scrollBarWidth + m.fieldFrame);
  }
  InputPlacement p = Place(client, frameHeight, historyOn, inputH, inputW, m);
  // The history keeps the full width even where max80 narrowed the input.
  p.history.w = std::max(1, client.w - 2 * Margin(m));
  const int avg = std::max(1, m.avgCharWidth);
  // At 80 columns of 8 pixels the input is 656 wide, so this gives (656 - 16) / 8 - 1 = 79.
  p.columns = (p.input.w - m.fieldFrame - m.scrollBarWidth) / avg - 1;
  return p;
}

}  // namespace qvrx
