// Raw AX.25 frames (no flags, no FCS) for tests of the monitor decoding and the AGW server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvrx::test {

// One address field: "DL1AAA-7" shifted, with the C/H bit and the end bit.
inline std::string Ax25Address(const std::string& call, bool bit7, bool last) {
  std::string base = call;
  int ssid = 0;
  if (auto dash = call.find('-'); dash != std::string::npos) {
    base = call.substr(0, dash);
    ssid = std::stoi(call.substr(dash + 1));
  }
  base.resize(6, ' ');
  std::string out;
  for (char c : base) out += static_cast<char>(static_cast<unsigned char>(c) << 1);
  out += static_cast<char>(0x60 | (ssid << 1) | (bit7 ? 0x80 : 0) | (last ? 1 : 0));
  return out;
}

// A frame from `from` to `to` over `via` (a "*" after a digipeater marks it as used), as a
// command or a response, with `control` and, when `pid` is not negative, a PID and `info`.
inline std::string Ax25Frame(const std::string& from, const std::string& to,
                             const std::vector<std::string>& via, bool command,
                             std::uint8_t control, int pid = -1, const std::string& info = "") {
  std::string out = Ax25Address(to, command, false);
  out += Ax25Address(from, !command, via.empty());
  for (std::size_t i = 0; i < via.size(); ++i) {
    std::string call = via[i];
    bool used = !call.empty() && call.back() == '*';
    if (used) call.pop_back();
    out += Ax25Address(call, used, i + 1 == via.size());
  }
  out += static_cast<char>(control);
  if (pid >= 0) out += static_cast<char>(pid);
  out += info;
  return out;
}

}  // namespace qvrx::test
