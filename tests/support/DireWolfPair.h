// Two Dire Wolf soundcard modems linked without sound hardware: each reads its audio from
// standard input and writes it through an ALSA file plugin (in a private HOME) into a FIFO that
// is the other's standard input. Each serves AGW on a free loopback port.
#pragma once

#include <sys/types.h>

#include <string>

namespace qvrx::test {

class DireWolfPair {
 public:
  DireWolfPair() = default;
  DireWolfPair(const DireWolfPair&) = delete;
  DireWolfPair& operator=(const DireWolfPair&) = delete;
  ~DireWolfPair() { Stop(); }

  // Starts both at `baud` (1200 or 9600) with the calls given and waits until both take AGW
  // clients. False with the reason when direwolf cannot run here (not installed, no start).
  bool Start(const std::string& callA, const std::string& callB, int baud, std::string& why);
  void Stop();

  int PortA() const { return portA_; }
  int PortB() const { return portB_; }
  std::string Log(char which) const;  // 'A' or 'B'

 private:
  bool StartOne(char which, const std::string& call, int port, int baud, std::string& why);

  std::string dir_;
  pid_t pidA_ = -1, pidB_ = -1;
  int portA_ = 0, portB_ = 0;
};

}  // namespace qvrx::test
