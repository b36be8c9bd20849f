// The simulator's end of the line: the master side of a pseudo-terminal, or a TCP listener on
// 127.0.0.1 that serves one client at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tncsim {

class LinePort {
 public:
  // A raw-mode pty; `linkPath` (optional) becomes a symlink to the slave.
  static std::unique_ptr<LinePort> OpenPty(const std::string& linkPath, std::string* error);
  // Listens on 127.0.0.1:`port` (0 picks a free port).
  static std::unique_ptr<LinePort> ListenTcp(int port, std::string* error);

  ~LinePort();
  LinePort(const LinePort&) = delete;
  LinePort& operator=(const LinePort&) = delete;

  bool IsTcp() const { return listenFd_ >= 0; }
  // The slave path, or "tcp:127.0.0.1:PORT".
  const std::string& Name() const { return name_; }
  int TcpPort() const { return tcpPort_; }

  int DataFd() const { return dataFd_; }      // the pty master or the client; -1 without client
  int ListenFd() const { return listenFd_; }  // -1 for a pty
  bool AcceptClient();                        // takes a waiting client (TCP_NODELAY set)
  void CloseClient();

  // Pty only: watches the program opening and closing the slave (-1 when unavailable).
  int WatchFd() const { return watchFd_; }
  // Reads the watch events; returns "line opened" / "line closed" notes for the transcript.
  // When the last user closes the slave, its exclusive-use flag is cleared, so the program
  // (or the next one) can open it again; bytes nobody was there to read are dropped.
  std::vector<std::string> HandleWatch();

 private:
  LinePort() = default;

  int dataFd_ = -1;
  int listenFd_ = -1;
  int slaveFd_ = -1;  // our own slave descriptor: keeps the pty whole between program runs
  int watchFd_ = -1;
  int users_ = 0;
  int tcpPort_ = 0;
  std::string name_;
  std::string linkPath_;
};

}  // namespace tncsim
