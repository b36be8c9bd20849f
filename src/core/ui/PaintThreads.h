// How many threads Qt's painting may use besides the GUI thread.
#pragma once

namespace qvrx {

// Qt's raster painter spreads larger fills (a scroll bar, a text view's background) over the
// global thread pool, one thread per core. The program's repaints are small and frequent:
// waking a dozen threads for each costs more than the fill. One helper thread is enough.
// Call once after the QApplication exists.
void UseOnePaintHelperThread();

}  // namespace qvrx
