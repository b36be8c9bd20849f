/*
 * Lets local programs send command lines to the simulator over a unix socket, driven by the
 * caller's poll() loop. Listen claims the path, AddPollFds adds the listening descriptor and then
 * one entry per client, and Serve needs that same vector and index back after poll(). Serve
 * gathers each client's bytes until a newline, passes the line to the callback and sends its
 * result back. Destruction closes the descriptors and removes the socket file.
 */
#include "tncsim/ControlSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tncsim {

namespace {

// Applies to what remains in a client's buffer after the complete lines have been taken out.
constexpr std::size_t kLineLimit = 4096;

}  // namespace

std::unique_ptr<ControlSocket> ControlSocket::Listen(const std::string& path, std::string* error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Equal length is refused too, because the terminating NUL has to fit as well.
  if (path.size() >= sizeof addr.sun_path) {
    *error = "control socket path too long: " + path;
    return nullptr;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  // lstat looks at a symbolic link itself, so a link is refused here even if it points to a
  // socket.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      *error = path + " exists and is not a socket; not replacing it";
      return nullptr;
    }
    unlink(path.c_str());  // left over from an earlier run
  }
  std::unique_ptr<ControlSocket> socket_(new ControlSocket());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 4) != 0) {
    *error = "control socket " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // Set only after listen has succeeded; a failed attempt's destructor thus leaves the path alone.
  socket_->listenFd_ = fd;
  socket_->path_ = path;
  return socket_;
}

ControlSocket::~ControlSocket() {
  for (Client& client : clients_) close(client.fd);
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(path_.c_str());
  }
}

std::size_t ControlSocket::AddPollFds(std::vector<pollfd>& fds) const {
  std::size_t first = fds.size();
  fds.push_back(pollfd{listenFd_, POLLIN, 0});
  for (const Client& client : clients_) fds.push_back(pollfd{client.fd, POLLIN, 0});
  return first;
}

void ControlSocket::Serve(const std::vector<pollfd>& fds, std::size_t first,
                          const std::function<std::string(const std::string&)>& run) {
  // Closing waits until the loop is done, because Drop erases from clients_ while client points
  // into it.
  std::vector<int> closed;
  for (std::size_t i = first + 1; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    Client* client = nullptr;
    for (Client& c : clients_) {
      if (c.fd == fds[i].fd) client = &c;
    }
    if (client == nullptr) continue;
    char buffer[1024];
    ssize_t n = read(client->fd, buffer, sizeof buffer);
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) closed.push_back(client->fd);
      continue;
    }
    client->buffer.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    while ((newline = client->buffer.find('\n')) != std::string::npos) {
      std::string line = client->buffer.substr(0, newline);
      client->buffer.erase(0, newline + 1);
      std::string reply = run(line) + "\n";
      if (send(client->fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
        closed.push_back(client->fd);
        break;
      }
    }
    if (client->buffer.size() > kLineLimit) {
      const char kTooLong[] = "error: control line too long\n";
      if (send(client->fd, kTooLong, sizeof kTooLong - 1, MSG_NOSIGNAL) < 0) {
        // The client is dropped next anyway.
      }
      closed.push_back(client->fd);
    }
  }
  // A descriptor can be listed twice, and the second Drop then finds nothing. Accepting comes
  // afterwards, so a new client that gets a freed number is not dropped by mistake.
  for (int fd : closed) Drop(fd);
  if (first < fds.size() && (fds[first].revents & POLLIN)) {
    int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client >= 0) clients_.push_back(Client{client, ""});
  }
}

void ControlSocket::Drop(int fd) {
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->fd == fd) {
      close(fd);
      clients_.erase(it);
      return;
    }
  }
}

}  // namespace tncsim
