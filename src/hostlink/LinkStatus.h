// The link status of a session channel as the TNC reports it: six numbers (status messages
// waiting, frames not yet displayed, not yet sent, not yet acknowledged, the retry counter and
// the link state).
#pragma once

#include <string_view>

namespace qvrx {

struct ChannelLink;

// Reads six decimal integers (optional sign, separated by white space) from the start of
// `text`. Only when all six are there does the channel's LinkState become the sixth, taken as
// an unsigned 16-bit value; the other five are not kept. Text after the sixth number is
// ignored. Returns whether six numbers were read.
bool ParseLinkStatus(std::string_view text, ChannelLink& channel);

// True when a status or connect-status text holds a byte the TNC never sends in one: its texts
// (calls, paths, time stamps) are printable ASCII, so a control byte or one above 126 came from
// a fault on the line.
bool StatusTextDamaged(std::string_view text);

}  // namespace qvrx
