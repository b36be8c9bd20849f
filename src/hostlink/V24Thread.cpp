#include "hostlink/V24Thread.h"

#include "app/ProgramState.h"
#include "hostlink/Port.h"

namespace qvrx {

namespace {
constexpr int kIdleWaitMs = 50;  // how often an idle worker looks at its run flag
}  // namespace

void V24thread(ProgramState& state, Port& port) {
  (void)port;
  state.V24Alive = 1;
  TxFrame request;
  while (state.LinkRunning != 0) {
    if (!state.TxQueue.WaitTake(request, kIdleWaitMs)) continue;
    // Requests reach the TNC once the host-mode exchange is in place; until then they are
    // taken off the queue so that nobody waits for room.
  }
  state.V24Alive = 0;
}

}  // namespace qvrx
