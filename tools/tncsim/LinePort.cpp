/*
 * Builds the simulator's end of the line, either a pty whose slave a program opens or a loopback
 * TCP listener, and exposes the descriptors through accessors. Whether listenFd_ is set decides
 * which kind a port is, and accepting, closing and destruction all follow it. Both factories store
 * a descriptor in the port once it exists, so an early return lets the destructor release what was
 * opened. For a pty, HandleWatch counts opens and closes and flushes the line between users.
 */
#include "tncsim/LinePort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tncsim {

namespace {

// Reads errno at the time of the call, so it has to follow the failed call directly; another
// system call in between could replace the reason.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

std::unique_ptr<LinePort> LinePort::OpenPty(const std::string& linkPath, std::string* error) {
  std::unique_ptr<LinePort> port(new LinePort());
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    *error = SystemError("posix_openpt");
    return nullptr;
  }
  port->dataFd_ = master;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    *error = SystemError("grantpt/unlockpt");
    return nullptr;
  }
  char name[128];
  if (ptsname_r(master, name, sizeof name) != 0) {
    *error = SystemError("ptsname");
    return nullptr;
  }
  port->name_ = name;
  // Raw mode: no echo, no line editing, no CR/LF translation, 8 bits. The program sets its
  // own modes when it opens the slave. Our slave descriptor stays open: it keeps the master
  // from hanging up while no program has the line, and it is the one place from which the
  // exclusive-use flag a program set (TIOCEXCL) can be cleared after that program closed.
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    *error = SystemError(std::string("open ") + name);
    return nullptr;
  }
  port->slaveFd_ = slave;
  termios tio{};
  // Setting the modes is best effort: if they cannot be read, the pty is still handed out.
  if (tcgetattr(slave, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &tio);
  }
  // The watch is added after our own open of the slave, so that open is not counted in users_.
  // Without inotify watchFd_ stays -1 and the pty is returned all the same.
  port->watchFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (port->watchFd_ >= 0 &&
      inotify_add_watch(port->watchFd_, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    close(port->watchFd_);
    port->watchFd_ = -1;
  }
  if (!SetNonBlocking(master)) {
    *error = SystemError("fcntl");
    return nullptr;
  }
  if (!linkPath.empty()) {
    struct stat st {};
    // lstat looks at the link itself, so a stale symlink is found and replaced even when its
    // target is gone.
    if (lstat(linkPath.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        *error = linkPath + " exists and is not a symlink; not replacing it";
        return nullptr;
      }
      unlink(linkPath.c_str());
    }
    if (symlink(name, linkPath.c_str()) != 0) {
      *error = SystemError("symlink " + linkPath);
      return nullptr;
    }
    // Stored only once the symlink exists, so the destructor does not remove a path this port
    // failed to create.
    port->linkPath_ = linkPath;
  }
  return port;
}

std::unique_ptr<LinePort> LinePort::ListenTcp(int tcpPort, std::string* error) {
  std::unique_ptr<LinePort> port(new LinePort());
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = SystemError("socket");
    return nullptr;
  }
  port->listenFd_ = fd;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(tcpPort));
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    *error = SystemError("bind 127.0.0.1:" + std::to_string(tcpPort));
    return nullptr;
  }
  if (listen(fd, 4) != 0 || !SetNonBlocking(fd)) {
    *error = SystemError("listen");
    return nullptr;
  }
  socklen_t len = sizeof addr;
  // Reads the port back, since with port 0 the kernel chose the number at bind.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port->tcpPort_ = ntohs(addr.sin_port);
  port->name_ = "tcp:127.0.0.1:" + std::to_string(port->tcpPort_);
  return port;
}

LinePort::~LinePort() {
  CloseClient();
  if (watchFd_ >= 0) close(watchFd_);
  if (slaveFd_ >= 0) close(slaveFd_);
  if (listenFd_ >= 0) close(listenFd_);
  // For TCP dataFd_ is the client, which CloseClient has closed; for a pty CloseClient does
  // nothing, so the master is closed here.
  if (!IsTcp() && dataFd_ >= 0) close(dataFd_);
  if (!linkPath_.empty()) unlink(linkPath_.c_str());
}

bool LinePort::AcceptClient() {
  // While one client is held no other is accepted; it waits in the listen queue until CloseClient
  // frees dataFd_.
  if (!IsTcp() || dataFd_ >= 0) return false;
  int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return false;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  dataFd_ = fd;
  return true;
}

std::vector<std::string> LinePort::HandleWatch() {
  std::vector<std::string> notes;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    // The descriptor is non-blocking, so the loop drains every queued event and ends when read
    // fails with nothing left.
    ssize_t n = read(watchFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (char* p = buffer; p < buffer + n;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(p);
      if (event->mask & IN_OPEN) {
        // Bytes written while nobody had the line open are lost, as on a real line.
        if (users_++ == 0 && slaveFd_ >= 0) tcflush(slaveFd_, TCIFLUSH);
        notes.push_back("line opened");
      }
      if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
        // Clamped at 0, so a close whose open was not seen cannot make the count negative and
        // spoil the test for the first user.
        users_ = users_ > 0 ? users_ - 1 : 0;
        notes.push_back("line closed");
        if (users_ == 0 && slaveFd_ >= 0) {
          ioctl(slaveFd_, TIOCNXCL);
          tcflush(slaveFd_, TCIFLUSH);
        }
      }
      // Events vary in size: len counts the name bytes that follow the fixed part.
      p += sizeof(inotify_event) + event->len;
    }
  }
  return notes;
}

void LinePort::CloseClient() {
  if (IsTcp() && dataFd_ >= 0) {
    close(dataFd_);
    dataFd_ = -1;
  }
}

}  // namespace tncsim
