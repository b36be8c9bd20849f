// Writing the program's own files. Every write of a capture, a logfile, the logbook, the
// settings and the buffer files goes through WriteFully, so that a full disk looks the same
// to all of them and a test can stand in for one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qvrx {

// Writes all of `bytes` to `fd`, retrying interrupted and short writes. False when the system
// refused some of it; `error` (optional) then holds its errno.
bool WriteFully(int fd, std::string_view bytes, int* error = nullptr);

// The call WriteFully makes for each piece: ::write by default. A test installs one that
// fails the way a full disk does; nullptr restores ::write. Set while no file is written.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetWriteCall(WriteCall call);

// The system's reason for `error` ("No space left on device").
std::string ErrorReason(int error);

}  // namespace qvrx
