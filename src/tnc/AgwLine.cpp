#include "tnc/AgwLine.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PollWait.h"
#include "platform/TcpLine.h"
#include "tnc/AgwModem.h"
#include "tnc/Engine.h"

namespace tncsim {

namespace {

using qvrx::DeadlineClock;

constexpr int kConnectHundredths = 300;
constexpr auto kPortListWait = std::chrono::seconds(3);
// How long the line waits at its end for the modem to confirm that every link is down.
constexpr auto kDisconnectWait = std::chrono::seconds(5);
constexpr std::size_t kTranscriptEntries = 2000;

// Status messages of links that ended while a line closed (the modem went away, or the line
// was reopened): the next line to the same modem hands them to the program, so that every
// channel hears that its link is gone.
class CarryOver {
 public:
  static CarryOver& Instance() {
    static CarryOver instance;
    return instance;
  }
  void Put(const std::string& device, std::vector<Answer> answers) {
    if (answers.empty()) return;
    std::lock_guard lock(mutex_);
    auto& list = waiting_[device];
    list.insert(list.end(), answers.begin(), answers.end());
  }
  std::vector<Answer> Take(const std::string& device) {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(device);
    if (it == waiting_.end()) return {};
    std::vector<Answer> list = std::move(it->second);
    waiting_.erase(it);
    return list;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<Answer>> waiting_;
};

std::int64_t LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

class AgwLine : public qvrx::SerialLine {
 public:
  AgwLine(std::string device, int fd, int radioPort)
      : device_(std::move(device)),
        fd_(fd),
        engine_(Options()),
        modem_(
            engine_.tnc(), radioPort, [this](const std::string& bytes) { SendToModem(bytes); },
            [this](const std::string& text) { engine_.Note(text, Now()); }),
        start_(DeadlineClock::now()) {
    engine_.transcript().SetMemoryLimit(kTranscriptEntries);
    if (const char* path = std::getenv("QVRX_AGW_TRANSCRIPT"); path && *path) {
      std::string error;
      engine_.transcript().OpenFile(path, &error);
    }
    engine_.tnc().SetRadio(&modem_);
    carried_ = CarryOver::Instance().Take(device_);
    modem_.Begin();
  }
  ~AgwLine() override { Close(); }

  // Waits for the modem's port list; false with the reason when it does not come or lacks
  // the radio port.
  bool Handshake(std::string& error) {
    const auto deadline = DeadlineClock::now() + kPortListWait;
    while (!modem_.PortListSeen() && !lost_ && DeadlineClock::now() < deadline) Pump(deadline);
    if (!modem_.PortListSeen()) {
      error = device_ + ": " +
              (lost_ ? "das Modem hat die Verbindung getrennt"
                     : "das Modem nennt keine Ports (keine AGW-Antwort)");
      return false;
    }
    if (!modem_.PortOffered()) {
      error = device_ + ": das Modem hat keinen Port " + std::to_string(modem_.RadioPort()) + " (" +
              modem_.PortList() + ")";
      return false;
    }
    return true;
  }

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
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    if (lost_) return true;  // a TNC that stopped answering takes the bytes and says nothing
    Pump(DeadlineClock::now());
    engine_.Receive(std::string_view(static_cast<const char*>(data), length), Now());
    Process();
    return true;
  }

  int ReadByte() override {
    std::lock_guard lock(mutex_);
    if (outPos_ < out_.size()) return Next();
    if (fd_ < 0) return -1;
    const int wait = (dcb_.timeoutFlags & 0x06) == 0x06 ? 0 : dcb_.readTimeout;
    const auto deadline = qvrx::DeadlineIn(wait);
    for (;;) {
      Pump(deadline);
      if (outPos_ < out_.size()) return Next();
      if (DeadlineClock::now() >= deadline) return -1;
    }
  }

  bool Lost() const override { return lost_; }  // for diagnostics: the worker notices silence
  int Descriptor() const override { return fd_; }

  void Close() override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    if (!lost_ && !modem_.LinksDown()) {
      // Closing the socket would leave the far stations connected: end each link first.
      modem_.DisconnectAll();
      const auto deadline = DeadlineClock::now() + kDisconnectWait;
      while (!lost_ && !modem_.LinksDown() && DeadlineClock::now() < deadline) Pump(deadline);
    }
    engine_.tnc().RadioLinksLost(Now());
    std::vector<Answer> left = std::move(carried_);
    for (Answer& a : engine_.tnc().TakeStatusAnswers()) left.push_back(std::move(a));
    CarryOver::Instance().Put(device_, std::move(left));
    engine_.tnc().SetRadio(nullptr);
    close(fd_);
    fd_ = -1;
  }

 private:
  static EngineOptions Options() {
    EngineOptions o;
    o.tnc.clockStart = LocalNow();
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

  // Runs what is due in the model and collects its answers.
  void Process() {
    Time now = Now();
    engine_.Advance(now);
    if (!carried_.empty() && engine_.HostMode()) {
      for (const Answer& a : carried_) engine_.tnc().PutAnswer(a, now);
      carried_.clear();
    }
    modem_.Tick(now);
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
    if (lost_) {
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
  // links are gone.
  void ModemLost() {
    if (lost_) return;
    lost_ = true;
    engine_.Note("modem connection lost", Now());
    engine_.tnc().RadioLinksLost(Now());
  }

  // The worker reads and writes; a reset from the window thread may close the line meanwhile.
  mutable std::mutex mutex_;
  std::string device_;
  int fd_;
  Engine engine_;
  AgwModem modem_;
  AgwParser parser_;
  DeadlineClock::time_point start_;
  qvrx::DeviceControl dcb_;
  std::string out_;
  std::size_t outPos_ = 0;
  std::atomic<bool> lost_{false};
  std::vector<Answer> carried_;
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
  std::string reason;
  const int fd = qvrx::ConnectTcp(address.host, address.port, kConnectHundredths, reason);
  if (fd < 0) {
    error = device + ": " + reason;
    return nullptr;
  }
  auto line = std::make_unique<AgwLine>(device, fd, address.radioPort);
  if (!line->Handshake(error)) return nullptr;
  return line;
}

}  // namespace tncsim
