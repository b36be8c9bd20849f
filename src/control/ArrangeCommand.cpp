/*
 * Turns the dialog's answer into a restore of the saved positions or a mode for ArrangeWindows.
 * The modes do not follow the answers' order: 705 gives 1, 707 gives 2, 706 gives 3.
 */
#include "control/ArrangeCommand.h"

#include "control/SettingsStore.h"

namespace qvrx {

void ApplyArrangeChoice(ProgramState& state, WindowSystem& windows, int choice) {
  switch (choice) {
    case arrange::kFromIni:
      RestoreWindowPositions(windows);
      break;
    case arrange::kSideBySide:
      ArrangeWindows(state, windows, 1, true);
      break;
    case arrange::kOneBelowOther:
      ArrangeWindows(state, windows, 2, true);
      break;
    case arrange::kOverlapping:
      ArrangeWindows(state, windows, 3, true);
      break;
    default:
      break;
  }
}

}  // namespace qvrx
