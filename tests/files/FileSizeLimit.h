// Runs a piece of a test in a forked child whose files may not grow past a set size, so that a
// write fails part way as on a full disk. The limit holds for root too.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

namespace qvrx::test {

// Lifts the limit again inside the child (up to its hard limit).
inline bool LiftFileSizeLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0) return false;
  r.rlim_cur = r.rlim_max;
  return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
}

// `body` runs in the child with writes beyond `limit` bytes failing (EFBIG, no signal); its
// result is the child's exit code, which this returns (-1 when the child did not exit).
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    if (::getrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(120);
    r.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(121);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qvrx::test
