// The control interface on a unix stream socket: any number of clients, one line per command,
// one reply line per command.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pollfd;

namespace tncsim {

class ControlSocket {
 public:
  // Binds PATH (a socket left over from an earlier run is replaced, any other file is not).
  static std::unique_ptr<ControlSocket> Listen(const std::string& path, std::string* error);
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

  // Appends the descriptors to watch; returns the index of the first.
  std::size_t AddPollFds(std::vector<::pollfd>& fds) const;
  // Serves what poll() reported from `first` on: accepts clients, runs every complete line
  // through `run` and writes its reply (one line) back.
  void Serve(const std::vector<::pollfd>& fds, std::size_t first,
             const std::function<std::string(const std::string&)>& run);

 private:
  ControlSocket() = default;
  void Drop(int fd);

  struct Client {
    int fd;
    std::string buffer;
  };
  int listenFd_ = -1;
  std::string path_;
  std::vector<Client> clients_;
};

}  // namespace tncsim
