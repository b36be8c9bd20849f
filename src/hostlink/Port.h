// The serial port to the TNC: opening it exclusively, the line settings and time-outs, the
// byte-level reads and writes the serial worker builds on, and the port reset.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/PortButtons.h"
#include "core/Settings.h"
#include "platform/ComNames.h"
#include "platform/SerialLine.h"
#include "platform/Sleeper.h"

namespace qvrx {

class Prompts;
struct LinkShared;

// Bit rate, data bits, parity and stop bits for the radio-button ids the settings store.
int BaudForButton(int button);              // 0 for an unknown id
int DataBitsForButton(int button);          // 0 for an unknown id
char ParityForButton(int button);           // 0 for an unknown id
int StopBitsForButton(int button);          // 0 for an unknown id
std::string PortNameForButton(int button);  // "COM1".."COM4", "" for an unknown id

// The device-control values for the settings' handshake choice.
DeviceControl DeviceControlFor(const LineSettings& settings, int writeTimeout, int readTimeout);

// The six settings the port dialog edits, each the id of the chosen radio button.
struct PortParams {
  std::int32_t port = 0, baud = 0, dataBits = 0, parity = 0, stopBits = 0, handshake = 0;
  static PortParams From(const Settings& s);
  // Stores the six values as one change under the settings' LineLock, so that the serial
  // worker's snapshot has either all of the old values or all of the new ones.
  void StoreInto(Settings& s) const;
  bool operator==(const PortParams&) const = default;
};

class Port {
 public:
  // How a device is opened. The default opens ttys, "tcp:HOST:PORT" and the soundcard-modem
  // line "agw:HOST:PORT[:RADIOPORT]"; tests hand in lines of their own.
  using LineOpener =
      std::function<std::unique_ptr<SerialLine>(const std::string& device, std::string* error)>;
  // The default opener.
  static std::unique_ptr<SerialLine> OpenDevice(const std::string& device, std::string* error);

  // The pause before a failed byte is written again goes to `sleeper`.
  Port(LinkShared& state, const ComNames& names, Sleeper& sleeper = RealSleeper());
  ~Port();
  void SetLineOpener(LineOpener opener);

  // Opens the port named by PortButton, with a snapshot of the line settings taken first: the
  // name and the line settings applied always belong to the same set. On failure the "Problem beim
  // Initialisieren" box appears when `prompts` is given (the opens that start-up and the user ask
  // for), and the device and the reason go to the status line. Without `prompts` (the serial
  // worker's resets) only the first of several failed opens in a row is reported.
  int Open(Prompts* prompts);
  // The next failed open without prompts is reported again (a new synchronisation begins).
  void ReportNextFailure();
  void Close();
  // Closes and opens again; a first successful open while the worker never ran resumes it.
  int Reset(Prompts* prompts);
  void SetResumeWorker(std::function<void()> resume) { resumeWorker_ = std::move(resume); }

  void ApplyLineSettings();
  void SetTimeouts(int writeTimeout, int readTimeout);
  bool WriteByte(std::uint8_t byte);
  bool WriteText(const std::string& text);
  // Byte by byte; a byte whose write fails is written once more after 20 ms.
  void WriteBuffer(const std::uint8_t* data, std::size_t length);
  // All bytes in one write, not counted in TxByteTotal (the terminal-mode switch commands and
  // the host-mode test frame).
  bool WriteUncounted(std::string_view bytes);
  // A host-mode frame (three header bytes and the payload), not counted in TxByteTotal. On a
  // tty the header bytes go one at a time and the payload as WriteBuffer; a tcp: line gets the
  // frame in one write, so that it travels as one segment.
  void WriteFrame(std::string_view frame);
  int ReadByte();  // -1 after the read time-out
  // Reads until nothing comes; `abort` is polled between bytes.
  void FlushInput(const std::atomic<bool>* abort = nullptr);
  bool IsOpen() const;
  bool Lost() const;
  std::string DeviceControlText() const;  // the "Port-Info" text of the diagnostic

  std::string PortName() const;
  std::string DeviceName() const { return names_.DeviceFor(PortName()); }
  std::string LastError() const;

 private:
  LinkShared& state_;
  const ComNames& names_;
  // Open, close and reset come from the GUI thread and from the worker: lineMutex_ guards the
  // line and every field below it up to the line parameters.
  mutable std::mutex lineMutex_;
  Sleeper& sleeper_;
  // Shared so that a read in progress on the worker keeps its line alive across a reset.
  std::shared_ptr<SerialLine> line_;
  std::string portName_;
  std::string lastError_;
  bool tcp_ = false;                               // the open line takes whole frames (tcp:, agw:)
  LineSettings settings_;                          // the snapshot taken by the last open
  int baud_ = 9600, dataBits_ = 8, stopBits_ = 1;  // the line parameters last applied
  char parity_ = 'N';
  std::atomic<bool> failureReported_{false};
  LineOpener opener_;  // set before the worker starts
  // Set and cleared by the program frame on the GUI thread while the worker is not running;
  // called by Reset only while the worker has not started.
  std::function<void()> resumeWorker_;
};

}  // namespace qvrx
