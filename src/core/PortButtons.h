// The radio-button ids of the port parameter dialog. The settings store the chosen button of
// each group (PortButton, BaudButton, ...) by these ids, in QVRX.INI too, so they stay ints.
#pragma once

namespace qvrx::portbtn {
inline constexpr int kCom1 = 509;
inline constexpr int kCom2 = 510;
inline constexpr int kCom3 = 511;
inline constexpr int kCom4 = 512;
inline constexpr int kBaud2400 = 516;
inline constexpr int kBaud4800 = 517;
inline constexpr int kBaud9600 = 518;
inline constexpr int kBaud19200 = 519;
inline constexpr int kBaud38400 = 520;
inline constexpr int kData7 = 521;
inline constexpr int kData8 = 522;
inline constexpr int kParityNone = 523;
inline constexpr int kParityEven = 524;
inline constexpr int kParityOdd = 525;
inline constexpr int kStop1 = 526;
inline constexpr int kStop2 = 527;
inline constexpr int kBaud57600 = 533;
inline constexpr int kHardHandshake = 760;
inline constexpr int kSoftHandshake = 761;
}  // namespace qvrx::portbtn
