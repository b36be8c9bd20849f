// A soundcard modem's AGW service for tests, answering as Dire Wolf 1.6 does (its port list
// with unused channels marked INVALID, at most three clients served, links dropped without a
// word when a client closes, a disconnect during link set-up ignored). The stations on the
// air are scripted: they accept, refuse or never answer a connect, echo, send, disconnect;
// monitor frames can be put on the air. Every frame in and out goes into a transcript.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tnc/Agw.h"

namespace qvrx::test {

class AgwServer {
 public:
  enum class Answer { kAccept, kRefuse, kRetryOut, kNever };
  struct Station {
    Answer answer = Answer::kAccept;
    std::chrono::milliseconds delay{100};
    std::string greeting;  // sent right after the link is up
    bool echo = false;     // sends back every information frame it gets
  };
  struct Link {
    std::string own, remote;
    bool up = false;
    std::string received;  // everything the station got
    std::size_t frames = 0;
    std::size_t largest = 0;  // the largest 'D' frame's data
  };

  AgwServer();
  ~AgwServer();

  // Listens on 127.0.0.1 (port 0: a free one); returns the port or 0.
  int Start(int port = 0);
  void Stop();
  int Port() const { return port_; }
  std::string Device(int radioPort = -1) const;

  void SetPortList(const std::string& text);  // the 'G' answer
  void SetStation(const std::string& call, const Station& station);
  void SetOutstanding(std::uint32_t frames);  // the 'Y' answer

  // --- the air
  // A station calls `own`; false when no client registered it.
  bool IncomingConnect(const std::string& remote, const std::string& own);
  bool StationSend(const std::string& remote, const std::string& data);
  bool StationDisconnect(const std::string& remote);
  // A frame heard on the air (raw AX.25): goes to the clients that asked for the raw monitor.
  void Heard(const std::string& ax25);
  // Every client socket closed at once (the modem restarted); new clients are served again.
  void DropClients();

  // --- what happened
  std::vector<std::string> Transcript() const;  // "< C DL1AAA DL2BBB" (in) / "> ..." (out)
  bool WaitFor(const std::function<bool(const AgwServer&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::size_t Count(const std::string& line) const;  // transcript lines starting with `line`
  std::size_t Clients() const;
  bool Registered(const std::string& call) const;
  // A copy of the link to `remote` (empty `remote` when there is none).
  Link LinkTo(const std::string& remote) const;
  // Links that are still up, the stations' side of the air.
  std::size_t LinksUp() const;

 private:
  struct Client {
    int fd = -1;
    bool served = true;
    bool raw = false, text = false;
    tncsim::AgwParser parser;
  };
  struct Timed {
    std::chrono::steady_clock::time_point due;
    std::function<void()> action;
  };

  void Run();
  void HeardLocked(const std::string& ax25);
  void Handle(Client& c, const tncsim::AgwFrame& f);
  void Put(Client& c, const tncsim::AgwFrame& f);
  void PutText(Client& c, const std::string& from, const std::string& to, const std::string& frame);
  Client* ClientOf(const std::string& own);
  void After(std::chrono::milliseconds delay, std::function<void()> action);
  void EndLink(const std::string& remote, const std::string& text);
  void CloseClient(Client& c);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  bool stop_ = false;
  std::thread thread_;
  std::vector<Client> clients_;
  std::map<std::string, Station> stations_;
  std::map<std::string, Link> links_;      // by remote call
  std::map<std::string, int> registered_;  // call -> client fd
  std::vector<Timed> timed_;
  std::vector<std::string> transcript_;
  std::string portList_ = "1;Port1 Test modem 9600;Port2 INVALID CHANNEL;";
  std::uint32_t outstanding_ = 0;
  int ns_ = 0;
};

}  // namespace qvrx::test
