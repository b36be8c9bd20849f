// A disk that fills up: while a FullDisk lives, every write through WriteFully to a file whose
// name (the last part of its path) is one of `names` (a name ending in "*" stands for every
// name that begins with the rest) takes at most `room` bytes of that file in
// all and then fails with ENOSPC, as a full file system does. Other files are written normally.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/FileWrite.h"

namespace qvrx::test {

class FullDisk {
 public:
  explicit FullDisk(std::set<std::string> names, std::size_t room = 0) {
    std::lock_guard lock(Mutex());
    Names() = std::move(names);
    Room() = room;
    Used().clear();
    FailuresRef() = 0;
    SetWriteCall(&Write);
  }
  ~FullDisk() {
    SetWriteCall(nullptr);
    std::lock_guard lock(Mutex());
    Names().clear();
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // How many writes were refused so far.
  int Failures() const {
    std::lock_guard lock(Mutex());
    return FailuresRef();
  }

 private:
  static std::string NameOf(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return {};
    std::string p(path, static_cast<std::size_t>(n));
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
  }

  static bool Matches(const std::string& name) {
    for (const std::string& n : Names()) {
      if (n == name) return true;
      if (n.ends_with('*') && name.starts_with(n.substr(0, n.size() - 1))) return true;
    }
    return false;
  }

  static ssize_t Write(int fd, const void* data, std::size_t size) {
    const std::string name = NameOf(fd);
    std::size_t allowed = size;
    {
      std::lock_guard lock(Mutex());
      if (Matches(name)) {
        std::size_t& used = Used()[name];
        allowed = used >= Room() ? 0 : std::min(size, Room() - used);
        used += allowed;
        if (allowed == 0) {
          ++FailuresRef();
          errno = ENOSPC;
          return -1;
        }
      }
    }
    return ::write(fd, data, allowed);
  }

  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::set<std::string>& Names() {
    static std::set<std::string> n;
    return n;
  }
  static std::size_t& Room() {
    static std::size_t r = 0;
    return r;
  }
  static std::map<std::string, std::size_t>& Used() {
    static std::map<std::string, std::size_t> u;
    return u;
  }
  static int& FailuresRef() {
    static int f = 0;
    return f;
  }
};

}  // namespace qvrx::test
