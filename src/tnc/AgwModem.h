// The radio side of the TNC model over AGW: what the program asks the model for goes to the
// soundcard modem as AGW frames, and the modem's frames come back as link events, received
// information and monitor lines. No socket here: frames go out through a writer and come in
// through Receive, so a test drives it with any frames and times it likes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tnc/Agw.h"
#include "tnc/Ax25Monitor.h"
#include "tnc/Tnc.h"

namespace tncsim {

class AgwModem : public Radio {
 public:
  using Writer = std::function<void(const std::string& bytes)>;
  using NoteSink = std::function<void(const std::string& text)>;

  // `radioPort` is the AGW port number (0 for the modem's first channel).
  AgwModem(Tnc& tnc, int radioPort, Writer write, NoteSink note = {});

  // A fresh connection to the modem: asks for its version and port list, turns its raw and
  // text monitors on (each is a toggle, so once per connection) and registers the own call.
  void Begin();
  void Receive(const AgwFrame& frame, Time now);
  // Asks again how many frames are still outstanding on links that had some.
  void Tick(Time now);

  bool PortListSeen() const { return portListSeen_; }
  bool PortOffered() const;
  const std::string& PortList() const { return portList_; }
  int RadioPort() const { return port_; }

  // Asks the modem to end every link (it drops them without a word when the connection
  // closes); LinksDown() says when all are gone.
  void DisconnectAll();
  bool LinksDown() const;

  // Radio
  void Connect(int channel, const std::string& call, const std::vector<std::string>& via) override;
  void Disconnect(int channel, const std::string& call) override;
  void Send(int channel, const std::string& call, const std::string& data) override;
  void Unproto(const std::string& call, const std::vector<std::string>& via,
               const std::string& data) override;
  void MyCallChanged(const std::string& before, const std::string& now) override;

 private:
  std::string OwnCall() const;
  void Put(char kind, const std::string& from, const std::string& to, const std::string& data,
           std::uint8_t pid = 0);
  void AskOutstanding(int channel);
  int ChannelOf(const std::string& call) const;
  void Note(const std::string& text) const;

  Tnc& tnc_;
  int port_;
  Writer write_;
  NoteSink note_;
  std::string registered_;
  std::string portList_;
  Ax25Links links_;
  bool portListSeen_ = false;
  struct Outstanding {
    bool asked = false;  // a 'Y' is on its way
    bool again = false;  // more was sent since it was asked
    Time next = 0;
  };
  std::array<Outstanding, kChannelCount> outstanding_{};
};

// Calls compared the way the modem does: upper case, "-0" left off.
std::string NormalCall(const std::string& call);

}  // namespace tncsim
