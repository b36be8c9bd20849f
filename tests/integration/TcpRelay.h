// A TCP relay between the program and the simulator's TCP port, for tests where the network
// between them goes away and comes back while the TNC keeps its state: Stop() closes the
// listener and both connections, Start() listens again on the same port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/WaitFor.h"

namespace qvrx::test {

class TcpRelay {
 public:
  explicit TcpRelay(int targetPort) : target_(targetPort) {}
  ~TcpRelay() { Stop(); }
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  // Listens on `port` of 127.0.0.1 (0 picks one); returns the port or -1.
  int Start(int port = 0) {
    Stop();
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = Loopback(port);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_, 1) != 0) {
      Close(listen_);
      return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return port_;
  }

  // Both connections end with a TCP reset (RST); the relay goes on listening, so the program
  // can connect again at once. The TNC behind it keeps its state. False when the relay did
  // not get to it.
  bool Reset() {
    reset_ = true;
    return thread_.joinable() && test::WaitFor([this] { return !reset_; });
  }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    Close(listen_);
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
  }
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // Copies what `from` has; false when it has closed.
  static bool Pass(int from, int to) {
    char buf[4096];
    const ssize_t n = read(from, buf, sizeof buf);
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
    return true;
  }

  static void Abort(int& fd) {
    if (fd >= 0) {
      const linger hard{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    Close(fd);
  }

  void Serve() {
    int client = -1, server = -1;
    while (!stop_) {
      if (reset_) {
        Abort(client);
        Abort(server);
        reset_ = false;
      }
      if (client < 0) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Loopback(target_);
        if (client < 0 || connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
          Close(client);
          Close(server);
        }
        continue;
      }
      pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(p, 2, 20) <= 0) continue;
      const bool ok = (!(p[0].revents & (POLLIN | POLLHUP)) || Pass(client, server)) &&
                      (!(p[1].revents & (POLLIN | POLLHUP)) || Pass(server, client));
      if (!ok) {
        Close(client);
        Close(server);
      }
    }
    Close(client);
    Close(server);
  }

  int target_;
  int port_ = -1;
  int listen_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reset_{false};
  std::thread thread_;
};

}  // namespace qvrx::test
