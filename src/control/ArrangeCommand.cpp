#include "control/ArrangeCommand.h"

#include "control/SettingsStore.h"

namespace qvrx {

void ApplyArrangeChoice(ProgramState& state, WindowSystem& windows, int choice) {
  switch (choice) {
    case 704:
      RestoreWindowPositions(windows);
      break;
    case 705:
      ArrangeWindows(state, windows, 1, true);
      break;
    case 707:
      ArrangeWindows(state, windows, 2, true);
      break;
    case 706:
      ArrangeWindows(state, windows, 3, true);
      break;
    default:
      break;
  }
}

}  // namespace qvrx
