// A line for the serial worker's tests: it records every write and answers reads from a script,
// where a read that finds nothing scripted is a time-out at once (no waiting). The far end,
// FakeTnc, outlives the lines, as a TNC outlives a port reset.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostlink/Port.h"
#include "platform/SerialLine.h"

namespace qvrx::test {

class FakeTnc {
 public:
  // Called after every write with its bytes; may queue answers.
  std::function<void(std::string_view)> onWrite;
  // Called at every open attempt, before it succeeds or fails.
  std::function<void()> onOpen;
  // Asked before every write; true refuses it (as a full line does).
  std::function<bool(std::string_view)> onRefuse;

  void Answer(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    for (unsigned char b : bytes) input_.push_back(b);
  }
  void TimeOut(int reads = 1) {
    std::lock_guard lock(mutex_);
    input_.insert(input_.end(), reads, -1);
  }
  int Read() {
    std::lock_guard lock(mutex_);
    if (lost || input_.empty()) return -1;
    const int b = input_.front();
    input_.pop_front();
    return b;
  }
  bool Write(std::string_view bytes) {
    if (lost || (onRefuse && onRefuse(bytes))) return false;
    {
      std::lock_guard lock(mutex_);
      written_.append(bytes);
      writes_.emplace_back(bytes);
    }
    if (onWrite) onWrite(bytes);
    return true;
  }
  // What an open set up: the device, then the bit rate and the parity the line got.
  struct LineSetup {
    std::string device;
    int baud = 0;
    char parity = 0;
  };
  void NoteOpen(const std::string& device) {
    std::lock_guard lock(mutex_);
    setups_.push_back(LineSetup{device});
  }
  void NoteBitRate(int baud) {
    std::lock_guard lock(mutex_);
    if (!setups_.empty()) setups_.back().baud = baud;
  }
  void NoteParity(char parity) {
    std::lock_guard lock(mutex_);
    if (!setups_.empty()) setups_.back().parity = parity;
  }
  std::vector<LineSetup> Setups() const {
    std::lock_guard lock(mutex_);
    return setups_;
  }
  void NoteTimeouts(int write, int read) {
    std::lock_guard lock(mutex_);
    timeouts_.emplace_back(write, read);
  }
  std::string Written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }
  std::vector<std::string> Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  std::vector<std::pair<int, int>> Timeouts() const {
    std::lock_guard lock(mutex_);
    return timeouts_;
  }
  std::size_t InputLeft() const {
    std::lock_guard lock(mutex_);
    return input_.size();
  }
  void ClearRecords() {
    std::lock_guard lock(mutex_);
    written_.clear();
    writes_.clear();
    timeouts_.clear();
  }

  std::atomic<int> opens{0};
  std::atomic<int> failOpens{0};  // so many open attempts fail from now on
  std::atomic<bool> lost{false};  // the device has gone away

 private:
  mutable std::mutex mutex_;
  std::deque<int> input_;
  std::string written_;
  std::vector<std::string> writes_;
  std::vector<std::pair<int, int>> timeouts_;
  std::vector<LineSetup> setups_;
};

class FakeLine : public SerialLine {
 public:
  explicit FakeLine(std::shared_ptr<FakeTnc> tnc) : tnc_(std::move(tnc)) {}
  bool SetBitRate(int baud) override {
    tnc_->NoteBitRate(baud);
    return true;
  }
  bool SetLineControl(int, char parity, int) override {
    tnc_->NoteParity(parity);
    return true;
  }
  bool SetDeviceControl(const DeviceControl& dcb) override {
    dcb_ = dcb;
    tnc_->NoteTimeouts(dcb.writeTimeout, dcb.readTimeout);
    return true;
  }
  DeviceControl QueryDeviceControl() const override { return dcb_; }
  bool Write(const void* data, std::size_t length) override {
    return tnc_->Write({static_cast<const char*>(data), length});
  }
  int ReadByte() override { return tnc_->Read(); }
  bool Lost() const override { return tnc_->lost; }
  void Close() override {}

 private:
  std::shared_ptr<FakeTnc> tnc_;
  DeviceControl dcb_;
};

// Makes `port` open FakeLines to `tnc`. An open that succeeds finds the device back (not lost).
inline void UseFakeLines(Port& port, const std::shared_ptr<FakeTnc>& tnc) {
  port.SetLineOpener(
      [tnc](const std::string& device, std::string* error) -> std::unique_ptr<SerialLine> {
        ++tnc->opens;
        tnc->NoteOpen(device);
        if (tnc->onOpen) tnc->onOpen();
        if (tnc->failOpens > 0) {
          --tnc->failOpens;
          if (error) *error = "no such device";
          return nullptr;
        }
        tnc->lost = false;
        return std::make_unique<FakeLine>(tnc);
      });
}

// Collects the bytes a host-mode TNC receives into frames (channel, code, count, payload) and
// hands each complete frame to `answer`, whose result is queued as the reply. Before `hostMode`
// is set, terminal-mode bytes are collected and host mode begins after ESC "JHOST 1" CR.
class FrameAssembler {
 public:
  std::function<std::string(const std::string& frame)> answer;
  bool hostMode = true;
  // Terminal-mode line that switches into host mode.
  std::string switchLine = "\x1bJHOST 1\r";
  // In terminal mode, echo every byte as a TheFirmware TNC does (control bytes as ^A).
  bool echo = false;

  void Feed(FakeTnc& tnc, std::string_view bytes) {
    for (char c : bytes) {
      if (!hostMode) {
        if (echo) tnc.Answer(Echo(c));
        terminal_ += c;
        if (terminal_.ends_with(switchLine)) {
          hostMode = true;
          terminal_.clear();
          tnc.Answer("* JHOST 1\r\n");
        }
        continue;
      }
      frame_ += c;
      if (frame_.size() >= 3 && frame_.size() == 3 + static_cast<unsigned char>(frame_[2]) + 1u) {
        const std::string done = std::move(frame_);
        frame_.clear();
        if (answer) tnc.Answer(answer(done));
      }
    }
  }
  std::size_t Pending() const { return frame_.size(); }
  // Everything received in terminal mode since the last switch.
  const std::string& TerminalBytes() const { return terminal_; }
  void Preload(std::string_view partial) { frame_.assign(partial); }

 private:
  static std::string Echo(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') return "\r\n";
    if (b == 0x1b) return "* ";
    if (b < 0x20) return std::string{'^', static_cast<char>('@' + b)};
    return std::string(1, c);
  }

  std::string frame_;
  std::string terminal_;
};

// The answers of a host-mode TNC to the test frame and to the resynchronisation filler.
inline std::string HostModeAnswer(const std::string& frame) {
  const std::string payload = frame.substr(3);
  if (frame[1] == 1 && payload == "jhost")
    return std::string(
        "\x00\x01"
        "1\0",
        4);
  if (frame[1] == 1 && payload[0] == '\x01')
    return std::string(1, frame[0]) +
           "\x02"
           "INVALID COMMAND: ^A" +
           std::string(1, '\0');
  return std::string{frame[0], '\0'};
}

}  // namespace qvrx::test
