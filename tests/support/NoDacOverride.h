// Takes the right to ignore file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) away from
// the calling thread for its life, so that a test run as root meets EACCES like any user.
// Capabilities belong to each thread: other threads keep theirs. Active() is false where the
// thread could not give them up (then a permission test has to be skipped).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qvrx::test {

class NoDacOverride {
 public:
  NoDacOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~NoDacOverride() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  NoDacOverride(const NoDacOverride&) = delete;
  NoDacOverride& operator=(const NoDacOverride&) = delete;

  bool Active() const { return active_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace qvrx::test
