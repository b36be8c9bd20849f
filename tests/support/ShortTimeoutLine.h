// A real line (tty, tcp: or agw:) whose read and write time-outs are shorter than the program asks
// for: each is divided by `divisor`, but never below `floorHundredths` (a time-out that is
// already shorter is kept). The program still sees the values it set. Tests against the
// simulator use it so that an unanswered frame or the end of a flush costs tenths of a second
// instead of seconds, while every read still waits on the line for the TNC.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "hostlink/Port.h"
#include "platform/SerialLine.h"

namespace qvrx::test {

class ShortTimeoutLine : public SerialLine {
 public:
  ShortTimeoutLine(std::unique_ptr<SerialLine> line, int divisor, int floorHundredths)
      : line_(std::move(line)), divisor_(divisor), floor_(floorHundredths) {}

  bool SetBitRate(int bitsPerSecond) override { return line_->SetBitRate(bitsPerSecond); }
  bool SetLineControl(int dataBits, char parity, int stopBits) override {
    return line_->SetLineControl(dataBits, parity, stopBits);
  }
  bool SetDeviceControl(const DeviceControl& dcb) override {
    asked_ = dcb;
    DeviceControl shorter = dcb;
    shorter.readTimeout = Shorten(dcb.readTimeout);
    shorter.writeTimeout = Shorten(dcb.writeTimeout);
    return line_->SetDeviceControl(shorter);
  }
  DeviceControl QueryDeviceControl() const override { return asked_; }
  bool Write(const void* data, std::size_t length) override { return line_->Write(data, length); }
  int ReadByte() override { return line_->ReadByte(); }
  bool Lost() const override { return line_->Lost(); }
  void Close() override { line_->Close(); }
  int Descriptor() const override { return line_->Descriptor(); }

 private:
  int Shorten(int hundredths) const {
    return std::min(hundredths, std::max(hundredths / divisor_, floor_));
  }

  std::unique_ptr<SerialLine> line_;
  const int divisor_;
  const int floor_;
  DeviceControl asked_;
};

// Makes `port` open its devices as usual, each behind a ShortTimeoutLine. The defaults make
// the worker's 2 s read time-out 0.2 s and its flush gap 0.1 s; the 20 ms resynchronisation
// probe stays as it is.
inline void UseShortTimeouts(Port& port, int divisor = 10, int floorHundredths = 10) {
  port.SetLineOpener([divisor, floorHundredths](const std::string& device,
                                                std::string* error) -> std::unique_ptr<SerialLine> {
    std::unique_ptr<SerialLine> line = Port::OpenDevice(device, error);
    if (!line) return nullptr;
    return std::make_unique<ShortTimeoutLine>(std::move(line), divisor, floorHundredths);
  });
}

}  // namespace qvrx::test
