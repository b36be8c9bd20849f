// The line to the TNC: a serial tty (termios) or a TCP connection, behind one interface.
// Time-outs count in hundredths of a second, as the program's port settings do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qvrx {

// The device-control values of a port (handshake, flow-replace and time-out bytes with the
// bit meanings QVRX.INI stores them with, see TtyLine.cpp for their termios mapping).
struct DeviceControl {
  int writeTimeout = 100;  // hundredths of a second
  int readTimeout = 100;   // hundredths of a second
  std::uint8_t handshake = 0;
  std::uint8_t flowReplace = 0;
  std::uint8_t timeoutFlags = 0;
  std::uint8_t errorChar = 0;
  std::uint8_t breakChar = 0;
  std::uint8_t xonChar = 0x11;
  std::uint8_t xoffChar = 0x13;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Line settings; a TCP link accepts and ignores them. Parity is 'N', 'E' or 'O'.
  virtual bool SetBitRate(int bitsPerSecond) = 0;
  virtual bool SetLineControl(int dataBits, char parity, int stopBits) = 0;
  // Applies handshake, flow control and the two time-outs (a TCP link keeps only the time-outs).
  virtual bool SetDeviceControl(const DeviceControl& dcb) = 0;
  virtual DeviceControl QueryDeviceControl() const = 0;

  // Writes all bytes with one write request (the TCP link hands them to the socket in one send).
  // False when the line refused them or the write time-out passed.
  virtual bool Write(const void* data, std::size_t length) = 0;
  // One byte, or -1 when the read time-out passed (or the line is gone).
  virtual int ReadByte() = 0;
  // True once the device or the TCP peer has gone away; further reads return -1 at once.
  virtual bool Lost() const = 0;
  virtual void Close() = 0;
  // The open descriptor (tty or socket) for diagnostics and tests; -1 when closed or none.
  virtual int Descriptor() const { return -1; }
};

// Opens `device` exclusively: a tty path (/dev/ttyUSB0, a pty slave, ...) or "tcp:HOST:PORT".
// A tty is put into raw mode; a second program that opens the same tty fails.
// Returns nullptr on failure, with the reason in `error` when given.
std::unique_ptr<SerialLine> OpenSerialLine(const std::string& device, std::string* error = nullptr);

}  // namespace qvrx
