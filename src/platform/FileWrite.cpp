#include "platform/FileWrite.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace qvrx {

namespace {
std::atomic<WriteCall> writeCall{nullptr};
}

bool WriteFully(int fd, std::string_view bytes, int* error) {
  const WriteCall call = writeCall.load();
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = call ? call(fd, p, left) : ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without a reason counts as a full disk.
      if (error) *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

void SetWriteCall(WriteCall call) { writeCall.store(call); }

std::string ErrorReason(int error) {
  char buf[256];
  // The GNU strerror_r gives back its text, which need not be in `buf`.
  const char* text = ::strerror_r(error, buf, sizeof buf);
  return text ? text : "?";
}

}  // namespace qvrx
