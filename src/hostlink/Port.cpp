/*
 * Translates the button ids of the port settings into line parameters and looks after the one open
 * line. Open takes a snapshot of the settings, finds the device behind the port name, opens it
 * and, when SetLineParams is 1, applies bit rate, framing and device control. lineMutex_ guards
 * the line, its name and its settings: writes run under it, while ReadByte only copies the shared
 * pointer there. Reset closes and reopens, and can set the worker going again.
 */
#include "hostlink/Port.h"

#include <algorithm>
#include <cstdio>

#include "core/LinkShared.h"
#include "core/Prompts.h"
#include "tnc/AgwLine.h"

namespace qvrx {

namespace {
constexpr const char* kPortProblemText =
    "Bitte überprüfen Sie folgende Punkte:\n\na) Wird der Port von einem anderen Programm "
    "belegt ?\nb) Stimmen die Einstellungen des SIO-Treibers ?\nc) Ist die Schnittstelle "
    "physikalisch vorhanden ?\n\nBitte machen Sie diese Schnittstelle betriebsbereit\nbzw. "
    "korrigieren Sie die Einstellungen.\n\nAktivieren der Schnittstelle anschließend mit "
    "der\nFunktion Einstellungen -> Reset.\n\n";
}  // namespace

// The 0 for a button outside the list counts as false in ApplyLineSettings; the functions for data
// bits, parity and stop bits follow the same rule.
int BaudForButton(int button) {
  switch (button) {
    case portbtn::kBaud2400:
      return 2400;
    case portbtn::kBaud4800:
      return 4800;
    case portbtn::kBaud9600:
      return 9600;
    case portbtn::kBaud19200:
      return 19200;
    case portbtn::kBaud38400:
      return 38400;
    case portbtn::kBaud57600:
      return 57600;
    default:
      return 0;
  }
}

int DataBitsForButton(int button) {
  return button == portbtn::kData7 ? 7 : button == portbtn::kData8 ? 8 : 0;
}

char ParityForButton(int button) {
  switch (button) {
    case portbtn::kParityNone:
      return 'N';
    case portbtn::kParityEven:
      return 'E';
    case portbtn::kParityOdd:
      return 'O';
    default:
      return 0;
  }
}

int StopBitsForButton(int button) {
  return button == portbtn::kStop1 ? 1 : button == portbtn::kStop2 ? 2 : 0;
}

// Relies on consecutive ids for the four buttons: kCom1 + 2 gives COM3. For another button the
// empty string makes Open keep the port name it had.
std::string PortNameForButton(int button) {
  if (button < portbtn::kCom1 || button > portbtn::kCom4) return {};
  return "COM" + std::to_string(button - portbtn::kCom1 + 1);
}

DeviceControl DeviceControlFor(const LineSettings& s, int writeTimeout, int readTimeout) {
  DeviceControl dcb;
  dcb.writeTimeout = writeTimeout;
  dcb.readTimeout = readTimeout;
  // The software handshake has fixed flag values; any other button takes the low byte of each
  // stored flag word, so 0x123 becomes 0x23.
  if (s.HandshakeButton == portbtn::kSoftHandshake) {
    dcb.handshake = 0;
    dcb.flowReplace = 3;
    dcb.timeoutFlags = 2;
  } else {
    dcb.handshake = static_cast<std::uint8_t>(s.DcbFlags1 & 0xFF);
    dcb.flowReplace = static_cast<std::uint8_t>(s.DcbFlags2 & 0xFF);
    dcb.timeoutFlags = static_cast<std::uint8_t>(s.DcbFlags3 & 0xFF);
  }
  dcb.errorChar = 0;
  dcb.breakChar = 0;
  dcb.xonChar = 0x11;
  dcb.xoffChar = 0x13;
  return dcb;
}

PortParams PortParams::From(const Settings& s) {
  // StoreInto takes the same lock around all six values, so no half-stored set is picked up here.
  std::lock_guard lock(s.LineLock.Mutex());
  return PortParams{s.PortButton,   s.BaudButton,     s.DataBitsButton,
                    s.ParityButton, s.StopBitsButton, s.HandshakeButton};
}

void PortParams::StoreInto(Settings& s) const {
  std::lock_guard lock(s.LineLock.Mutex());
  s.PortButton = port;
  s.BaudButton = baud;
  s.DataBitsButton = dataBits;
  s.ParityButton = parity;
  s.StopBitsButton = stopBits;
  s.HandshakeButton = handshake;
}

Port::Port(LinkShared& state, const ComNames& names, Sleeper& sleeper)
    : state_(state), names_(names), sleeper_(sleeper), opener_(&Port::OpenDevice) {}

std::unique_ptr<SerialLine> Port::OpenDevice(const std::string& device, std::string* error) {
  if (!tncsim::IsAgwDevice(device)) return OpenSerialLine(device, error);
  std::string reason;
  std::unique_ptr<SerialLine> line = tncsim::OpenAgwLine(device, reason);
  if (!line && error) *error = reason;
  return line;
}

void Port::SetLineOpener(LineOpener opener) { opener_ = std::move(opener); }

Port::~Port() { Close(); }

int Port::Open(Prompts* prompts) {
  // One snapshot for the whole open: the port dialog may store a new set meanwhile.
  const LineSettings settings = TakeLineSettings(state_.settings);
  std::string portName;
  {
    std::lock_guard lock(lineMutex_);
    const std::string name = PortNameForButton(settings.PortButton);
    if (!name.empty()) portName_ = name;
    portName = portName_;
  }
  std::string error;
  const std::string device = names_.DeviceFor(portName);
  // The opener runs without lineMutex_, so a slow open does not hold up other calls; its result is
  // put in place under the lock afterwards.
  std::shared_ptr<SerialLine> line = opener_(device, &error);
  bool opened;
  {
    std::lock_guard lock(lineMutex_);
    line_ = std::move(line);
    opened = line_ != nullptr;
    lastError_ = error;
    // WriteFrame chooses by this flag between one write for the whole frame and single bytes.
    tcp_ = device.rfind("tcp:", 0) == 0 || tncsim::IsAgwDevice(device);
    settings_ = settings;
  }
  state_.PortOpen = opened;
  if (!opened) {
    // Which device stands behind the port name, and why it failed, goes to the status line
    // (the reason names the device itself). The serial worker reopens a vanished port again
    // and again while it resynchronises; of those opens only the first failure is reported.
    const std::string reason = error.empty() ? device : error;
    // With prompts the exchange is not reached, so such a failure is reported each time and leaves
    // the flag as it was. Without them the first failure turns it from false to true, and later
    // ones stay silent until a successful open or ReportNextFailure clears it.
    if (prompts || !failureReported_.exchange(true))
      state_.status.SetText(portName + ": " + reason);
    // The box names the device and the reason too, below its checklist.
    if (prompts) {
      prompts->Message("Quorvex/2: Problem beim Initialisieren von " + portName,
                       std::string(kPortProblemText) + reason, BoxIcon::Error);
    }
    return 0;
  }
  failureReported_ = false;
  if (settings.SetLineParams == 1) ApplyLineSettings();
  return 1;
}

void Port::ReportNextFailure() { failureReported_ = false; }

void Port::Close() {
  std::lock_guard lock(lineMutex_);
  line_.reset();  // the line closes when its last reader lets go of it
}

int Port::Reset(Prompts* prompts) {
  // Open replaces line_ only after the opener has returned, so without this the old line would
  // still be held while its device is opened again.
  if (state_.PortOpen) Close();
  const int result = Open(prompts);
  if (result == 1 && !state_.V24Alive && resumeWorker_) resumeWorker_();
  return result;
}

void Port::ApplyLineSettings() {
  std::lock_guard lock(lineMutex_);
  const LineSettings& s = settings_;
  // A setting outside its list leaves the previous value in force.
  if (int b = BaudForButton(s.BaudButton)) baud_ = b;
  if (int d = DataBitsForButton(s.DataBitsButton)) dataBits_ = d;
  if (char p = ParityForButton(s.ParityButton)) parity_ = p;
  if (int st = StopBitsForButton(s.StopBitsButton)) stopBits_ = st;
  if (!line_) return;
  line_->SetBitRate(baud_);
  line_->SetLineControl(dataBits_, parity_, stopBits_);
  line_->SetDeviceControl(DeviceControlFor(s, 100, 100));
}

void Port::SetTimeouts(int writeTimeout, int readTimeout) {
  std::lock_guard lock(lineMutex_);
  // Open leaves the line parameters alone when this setting is 0. New time-outs would send the
  // whole device control block, handshake flags included.
  if (settings_.SetLineParams == 0) return;
  if (line_) line_->SetDeviceControl(DeviceControlFor(settings_, writeTimeout, readTimeout));
}

bool Port::WriteByte(std::uint8_t byte) {
  std::lock_guard lock(lineMutex_);
  // The total counts attempts: it rises even when no line is open or the write fails.
  state_.TxByteTotal += 1;
  return line_ && line_->Write(&byte, 1);
}

bool Port::WriteText(const std::string& text) {
  std::lock_guard lock(lineMutex_);
  state_.TxByteTotal += static_cast<std::uint32_t>(text.size());
  return line_ && line_->Write(text.data(), text.size());
}

void Port::WriteBuffer(const std::uint8_t* data, std::size_t length) {
  std::lock_guard lock(lineMutex_);
  if (!line_) return;
  for (std::size_t i = 0; i < length; ++i) {
    // A failed byte gets one second attempt after the pause. The lock stays held meanwhile, so no
    // other write comes between.
    if (!line_->Write(data + i, 1)) {
      sleeper_.Pause(20);
      line_->Write(data + i, 1);
    }
  }
}

bool Port::WriteUncounted(std::string_view bytes) {
  std::lock_guard lock(lineMutex_);
  return line_ && line_->Write(bytes.data(), bytes.size());
}

void Port::WriteFrame(std::string_view frame) {
  std::unique_lock lock(lineMutex_);
  if (!line_) return;
  if (tcp_) {
    line_->Write(frame.data(), frame.size());
    return;
  }
  // Up to three bytes go out here without a second attempt, the rest through WriteBuffer: a frame
  // of 10 bytes splits into 3 and 7, one of 2 into 2 and 0.
  const std::size_t header = std::min<std::size_t>(3, frame.size());
  for (std::size_t i = 0; i < header; ++i) line_->Write(frame.data() + i, 1);
  // WriteBuffer locks lineMutex_ itself and tests line_ again, since the line may be closed in
  // between.
  lock.unlock();
  WriteBuffer(reinterpret_cast<const std::uint8_t*>(frame.data()) + header, frame.size() - header);
}

int Port::ReadByte() {
  std::shared_ptr<SerialLine> line;
  {
    // The copy keeps the line alive if Close runs during the read, and the read, which may wait
    // for its time-out, does not block writers.
    std::lock_guard lock(lineMutex_);
    line = line_;
  }
  return line ? line->ReadByte() : -1;
}

void Port::FlushInput(const std::atomic<bool>* abort) {
  // The shorter read time-out ends the draining sooner once the line falls silent; the call after
  // the loop sets 200, also after an abort.
  SetTimeouts(100, 50);
  while (ReadByte() >= 0) {
    if (abort && *abort) break;
  }
  SetTimeouts(100, 200);
}

std::string Port::PortName() const {
  std::lock_guard lock(lineMutex_);
  return portName_;
}

std::string Port::LastError() const {
  std::lock_guard lock(lineMutex_);
  return lastError_;
}

bool Port::IsOpen() const {
  std::lock_guard lock(lineMutex_);
  return line_ != nullptr;
}

bool Port::Lost() const {
  std::lock_guard lock(lineMutex_);
  // Having no line at all counts as lost too.
  return !line_ || line_->Lost();
}

std::string Port::DeviceControlText() const {
  DeviceControl d;
  {
    std::lock_guard lock(lineMutex_);
    // Without an open line the text shows the default values of DeviceControl.
    if (line_) d = line_->QueryDeviceControl();
  }
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "WriteTimeOut: %d\nReadTimeOut : %d\nFlags1 : %d\nFlags2 : %d\nFlags3 : %d\n"
                "ErrorChar : %d\nBreakChar : %d\nXonChar : %d\nXoffChar : %d\n",
                d.writeTimeout, d.readTimeout, d.handshake, d.flowReplace, d.timeoutFlags,
                d.errorChar, d.breakChar, d.xonChar, d.xoffChar);
  return buf;
}

}  // namespace qvrx
