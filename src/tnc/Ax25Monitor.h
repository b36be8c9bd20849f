// Monitor lines from what a soundcard modem reports: raw AX.25 frames (received) and its text
// monitor's lines for frames it sent, both turned into the frames the TNC's monitor shows.
#pragma once

#include <optional>
#include <string_view>

#include "tnc/Tnc.h"

namespace tncsim {

// An AX.25 frame without flags and FCS: addresses, control, PID, information. nullopt when the
// address field or the control byte is missing or malformed.
std::optional<MonitorFrame> DecodeAx25(std::string_view frame);

// One 'T' line of the modem's text monitor, e.g.
// " 1:Fm DL1AAA To DL2BBB Via DL3CCC <I S0 R0 pid=0xF0 Len=9 P=0 >[12:00:01]\rHello ...\r".
std::optional<MonitorFrame> ParseMonitorText(std::string_view text);

}  // namespace tncsim
