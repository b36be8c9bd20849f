#include "tnc/AgwLine.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PollWait.h"
#include "platform/TcpLine.h"
#include "tnc/AgwModem.h"
#include "tnc/Engine.h"
#include "tnc/TncClock.h"

namespace tncsim {

namespace {

using qvrx::DeadlineClock;

constexpr int kConnectHundredths = 300;
constexpr auto kPortListWait = std::chrono::seconds(3);
// How long the line waits at its end for the modem to confirm that every link is down.
constexpr auto kDisconnectWait = std::chrono::seconds(5);
constexpr std::size_t kTranscriptEntries = 2000;

// The TNC behind one agw: device. Like a real TNC it outlives the line to it: a reopen (the
// worker's resynchronisation, a port reset) finds it as it was, in host mode, with its call,
// monitor settings and the status messages still waiting. The connection to the modem belongs
// to it too; whichever line opened last is the one it answers.
class AgwModel {
 public:
  AgwModel(std::string device, int radioPort)
      : device_(std::move(device)),
        engine_(Options()),
        modem_(
            engine_.tnc(), radioPort, [this](const std::string& bytes) { SendToModem(bytes); },
            [this](const std::string& text) { engine_.Note(text, Now()); }),
        start_(DeadlineClock::now()) {
    engine_.transcript().SetMemoryLimit(kTranscriptEntries);
    if (const char* path = std::getenv("QVRX_AGW_TRANSCRIPT"); path && *path) {
      std::string error;
      if (!engine_.transcript().OpenFile(path, &error))
        std::fprintf(stderr, "QVRX_AGW_TRANSCRIPT: %s\n", error.c_str());
    }
    engine_.tnc().SetRadio(&modem_);
  }

  static std::shared_ptr<AgwModel> For(const std::string& device, int radioPort) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<AgwModel>> models;
    std::lock_guard lock(mutex);
    std::shared_ptr<AgwModel>& model = models[device];
    if (!model) model = std::make_shared<AgwModel>(device, radioPort);
    return model;
  }

  // A new line to the model: a connection left by an earlier line is ended first; then the
  // modem is connected, asked for its ports, and must offer the radio port. Returns the line's
  // handle, 0 with `error` on failure.
  unsigned Attach(const AgwAddress& address, std::string& error) {
    std::lock_guard lock(mutex_);
    EndConnection();
    std::string reason;
    const int fd = qvrx::ConnectTcp(address.host, address.port, kConnectHundredths, reason);
    if (fd < 0) {
      error = device_ + ": " + reason;
      return 0;
    }
    fd_ = fd;
    lost_ = false;
    parser_.Reset();
    engine_.DropOutput();  // answers the earlier line did not read are gone with it
    out_.clear();
    outPos_ = 0;
    engine_.Note("modem connected", Now());
    modem_.Begin();
    const auto deadline = DeadlineClock::now() + kPortListWait;
    while (!modem_.PortListSeen() && !lost_ && DeadlineClock::now() < deadline) Pump(deadline);
    if (!modem_.PortListSeen() || !modem_.PortOffered()) {
      if (!modem_.PortListSeen()) {
        error = device_ + ": " +
                (lost_ ? std::string("das Modem hat die Verbindung getrennt")
                       : std::string("das Modem nennt keine Ports (keine AGW-Antwort)"));
      } else {
        error = device_ + ": das Modem hat keinen Port " + std::to_string(modem_.RadioPort()) +
                " (" + modem_.PortList() + ")";
      }
      EndConnection();
      return 0;
    }
    return owner_ = ++handles_;
  }

  // The line `handle` closes: every link is ended on the modem before the connection goes.
  void Detach(unsigned handle) {
    std::lock_guard lock(mutex_);
    if (handle != owner_) return;
    EndConnection();
    owner_ = 0;
  }

  bool Write(unsigned handle, const void* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    if (handle != owner_ || fd_ < 0) return false;
    Pump(DeadlineClock::now());
    if (lost_) return true;  // a TNC that stopped answering takes the bytes and says nothing
    engine_.Receive(std::string_view(static_cast<const char*>(data), length), Now());
    Process();
    return true;
  }

  int ReadByte(unsigned handle, int waitHundredths) {
    std::lock_guard lock(mutex_);
    if (handle != owner_) return -1;
    if (outPos_ < out_.size()) return Next();
    const auto deadline = qvrx::DeadlineIn(waitHundredths);
    for (;;) {
      Pump(deadline);
      if (outPos_ < out_.size()) return Next();
      if (DeadlineClock::now() >= deadline) return -1;
    }
  }

  bool Lost(unsigned handle) const { return handle != owner_ || lost_; }
  int Descriptor(unsigned handle) const { return handle == owner_ ? fd_.load() : -1; }

 private:
  static EngineOptions Options() {
    EngineOptions o;
    o.tnc.clockStart = LocalClockStart();
    o.tnc.versionText = "Quorvex/2 AGW";
    return o;
  }

  Time Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(DeadlineClock::now() - start_)
        .count();
  }

  int Next() {
    int byte = static_cast<unsigned char>(out_[outPos_++]);
    if (outPos_ == out_.size()) {
      out_.clear();
      outPos_ = 0;
    }
    return byte;
  }

  // Ends the links on the modem (closing the socket alone would leave the far stations
  // connected), waits for the modem to confirm, at most kDisconnectWait, and closes.
  void EndConnection() {
    if (fd_ < 0) return;
    if (!lost_ && !modem_.LinksDown()) {
      modem_.DisconnectAll();
      const auto deadline = DeadlineClock::now() + kDisconnectWait;
      while (!lost_ && !modem_.LinksDown() && DeadlineClock::now() < deadline) Pump(deadline);
    }
    engine_.tnc().RadioLinksLost(Now());  // what did not end in time is gone all the same
    close(fd_);
    fd_ = -1;
    engine_.Note("modem connection closed", Now());
  }

  // Runs what is due in the model and collects its answers.
  void Process() {
    Time now = Now();
    engine_.Advance(now);
    if (!lost_) modem_.Tick(now);
    out_ += engine_.TakeOutput(now);
  }

  // Reads what the modem sent, waiting until `deadline` at most (and never past the model's
  // next timed task) when nothing is there.
  void Pump(DeadlineClock::time_point deadline) {
    Process();
    if (outPos_ < out_.size()) deadline = DeadlineClock::now();
    if (auto next = engine_.NextDeadline()) {
      auto due = start_ + std::chrono::microseconds(*next);
      if (due < deadline) deadline = due;
    }
    // The outstanding-frame poll needs a look now and then.
    auto tick = DeadlineClock::now() + std::chrono::milliseconds(100);
    if (tick < deadline) deadline = tick;
    if (lost_ || fd_ < 0) {
      auto left = deadline - DeadlineClock::now();
      if (left.count() > 0) std::this_thread::sleep_for(left);
      Process();
      return;
    }
    const int ev = qvrx::PollUntil(fd_, POLLIN, deadline);
    if (ev > 0) {
      char buf[4096];
      for (;;) {
        const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
          parser_.Push(std::string_view(buf, static_cast<std::size_t>(n)));
          continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) ModemLost();
        break;
      }
      while (auto frame = parser_.Next()) modem_.Receive(*frame, Now());
      if (parser_.Broken()) ModemLost();
    }
    Process();
  }

  void SendToModem(const std::string& bytes) {
    if (fd_ < 0 || lost_) return;
    bool gone = false;
    bool ok = qvrx::WriteAllUntil(
        fd_, bytes.data(), bytes.size(), DeadlineClock::now() + std::chrono::seconds(2),
        POLLERR | POLLHUP | POLLNVAL,
        [](int fd, const void* p, std::size_t n) { return send(fd, p, n, MSG_NOSIGNAL); },
        [](int err) { return err == ECONNRESET || err == EPIPE || err == ENOTCONN; }, gone);
    if (!ok || gone) ModemLost();
  }

  // The modem went away: the model falls silent, as a TNC that stopped answering, and its
  // links are gone (each says so once the program polls again).
  void ModemLost() {
    if (lost_) return;
    lost_ = true;
    engine_.Note("modem connection lost", Now());
    engine_.tnc().RadioLinksLost(Now());
  }

  // The worker reads and writes; a port reset from the window thread may open a new line
  // while the old one is still being read.
  mutable std::mutex mutex_;
  std::string device_;
  Engine engine_;
  AgwModem modem_;
  DeadlineClock::time_point start_;
  std::atomic<int> fd_{-1};
  std::atomic<bool> lost_{false};
  AgwParser parser_;
  std::string out_;
  std::size_t outPos_ = 0;
  std::atomic<unsigned> owner_{0};
  unsigned handles_ = 0;
};

class AgwLine : public qvrx::SerialLine {
 public:
  AgwLine(std::shared_ptr<AgwModel> model, unsigned handle)
      : model_(std::move(model)), handle_(handle) {}
  ~AgwLine() override { Close(); }

  bool SetBitRate(int) override { return true; }
  bool SetLineControl(int, char, int) override { return true; }
  bool SetDeviceControl(const qvrx::DeviceControl& dcb) override {
    std::lock_guard lock(mutex_);
    dcb_ = dcb;
    return true;
  }
  qvrx::DeviceControl QueryDeviceControl() const override {
    std::lock_guard lock(mutex_);
    return dcb_;
  }
  bool Write(const void* data, std::size_t length) override {
    return model_->Write(handle_, data, length);
  }
  int ReadByte() override {
    int wait;
    {
      std::lock_guard lock(mutex_);
      wait = (dcb_.timeoutFlags & 0x06) == 0x06 ? 0 : dcb_.readTimeout;
    }
    return model_->ReadByte(handle_, wait);
  }
  // For diagnostics; the worker notices a silent TNC by itself.
  bool Lost() const override { return model_->Lost(handle_); }
  int Descriptor() const override { return model_->Descriptor(handle_); }
  void Close() override { model_->Detach(handle_); }

 private:
  std::shared_ptr<AgwModel> model_;
  const unsigned handle_;
  mutable std::mutex mutex_;
  qvrx::DeviceControl dcb_;
};

}  // namespace

bool ParseAgwDevice(const std::string& device, AgwAddress& address) {
  if (device.rfind("agw:", 0) != 0) return false;
  std::string rest = device.substr(4);
  // A radio port after the TCP port: "HOST:PORT:N" (a bracketed IPv6 host has its own colons).
  address.radioPort = 0;
  std::size_t hostEnd = rest.size() > 0 && rest[0] == '[' ? rest.find(']') : 0;
  if (hostEnd == std::string::npos) return false;
  std::size_t last = rest.rfind(':');
  std::size_t before =
      last == std::string::npos || last == 0 ? std::string::npos : rest.rfind(':', last - 1);
  if (before != std::string::npos && before > hostEnd) {
    const std::string radio = rest.substr(last + 1);
    char* end = nullptr;
    long n = radio.empty() ? -1 : std::strtol(radio.c_str(), &end, 10);
    if (n < 0 || n > 255 || *end != '\0') return false;
    address.radioPort = static_cast<int>(n);
    rest.resize(last);
  }
  return qvrx::SplitHostPort(rest, address.host, address.port);
}

std::unique_ptr<qvrx::SerialLine> OpenAgwLine(const std::string& device, std::string& error) {
  AgwAddress address;
  if (!ParseAgwDevice(device, address)) {
    error = device + ": erwartet agw:HOST:PORT oder agw:HOST:PORT:FUNKPORT";
    return nullptr;
  }
  std::shared_ptr<AgwModel> model = AgwModel::For(device, address.radioPort);
  const unsigned handle = model->Attach(address, error);
  if (handle == 0) return nullptr;
  return std::make_unique<AgwLine>(std::move(model), handle);
}

}  // namespace tncsim
