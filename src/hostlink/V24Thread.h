// The serial worker: the only code that touches the line after start-up. It takes one request
// at a time from the TxFrame queue and ends when the run flag drops.
#pragma once

namespace qvrx {

class Port;
struct ProgramState;

void V24thread(ProgramState& state, Port& port);

}  // namespace qvrx
