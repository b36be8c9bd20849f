// Monitor lines from what a soundcard modem reports: raw AX.25 frames (received) and its text
// monitor's lines for frames it sent, both turned into the frames the TNC's monitor shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/Tnc.h"

namespace tncsim {

// An AX.25 frame without flags and FCS: addresses, control, PID, information. nullopt when the
// address field or the control byte is missing or malformed. `extended` says whether the link
// between the two stations runs with modulo-128 sequence numbers (two control bytes in I and S
// frames), which a single frame does not show; see Ax25Links.
std::optional<MonitorFrame> DecodeAx25(std::string_view frame, bool extended = false);

// Which links were set up with SABME (modulo 128), learned from the frames going by.
class Ax25Links {
 public:
  // Decodes `frame` with what is known of its link, and learns from it.
  std::optional<MonitorFrame> Decode(std::string_view frame);
  // Learns from a frame decoded elsewhere (the modem's text monitor).
  void Learn(const MonitorFrame& frame);
  bool Extended(const std::string& a, const std::string& b) const;

 private:
  static std::string Key(const std::string& a, const std::string& b);
  std::vector<std::string> extended_;
};

// One 'T' line of the modem's text monitor, e.g.
// " 1:Fm DL1AAA To DL2BBB Via DL3CCC <I S0 R0 pid=0xF0 Len=9 P=0 >[12:00:01]\rHello ...\r".
std::optional<MonitorFrame> ParseMonitorText(std::string_view text);

}  // namespace tncsim
