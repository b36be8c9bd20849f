// The line to the TNC over a serial tty (termios).
#pragma once

#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace qvrx {

// Opens an existing tty exclusively and puts it into raw mode; nullptr with `error` on failure.
std::unique_ptr<SerialLine> OpenTtyLine(const std::string& path, std::string& error);

}  // namespace qvrx
