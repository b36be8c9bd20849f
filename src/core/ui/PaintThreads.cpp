/*
 * Caps Qt's process-wide thread pool.
 */
#include "core/ui/PaintThreads.h"

#include <QThreadPool>

namespace qvrx {

// Other tasks started on this pool share the single thread.
void UseOnePaintHelperThread() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

}  // namespace qvrx
