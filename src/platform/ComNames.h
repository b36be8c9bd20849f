// Which device stands for COM1..COM4. Four sources, the first that names one wins: the command
// line (--com1 DEVICE..--com4 DEVICE), the environment (QVRX_COM1..QVRX_COM4), the device the
// user picked in the port dialog (kept in QVRX.EXT), and the built-in /dev/ttyS0../dev/ttyS3.
// The GUI thread changes the picked devices while the serial worker may be opening the port:
// every member is locked inside.
#pragma once

#include <array>
#include <mutex>
#include <string>

namespace qvrx {

enum class ComSource { Default, Stored, Environment, Option };

class ComNames {
 public:
  ComNames();  // the built-in defaults
  ComNames(const ComNames& other);
  ComNames& operator=(const ComNames& other);

  // Takes QVRX_COM1..QVRX_COM4 from the environment where they are set and not empty.
  void ApplyEnvironment();
  // The command line's device for `com` (1..4); it wins over every other source.
  void Set(int com, const std::string& device);
  // The device picked in the port dialog; empty removes the pick.
  void SetStored(int com, const std::string& device);
  std::string Stored(int com) const;

  // "COM1".."COM4" -> device; an unknown name is returned unchanged.
  std::string DeviceFor(const std::string& portName) const;
  std::string Device(int com) const;  // com = 1..4; "" outside
  ComSource Source(int com) const;    // which source gave Device(com)

 private:
  struct Layers {
    std::string option, environment, stored, fallback;
  };
  static const std::string& Pick(const Layers& l, ComSource* source);

  mutable std::mutex mutex_;
  std::array<Layers, 4> layers_;
};

// Command-line options --com1 DEVICE .. --com4 DEVICE and --com1=DEVICE .. --com4=DEVICE.
// Returns true when argv[i] is one of them; `i` then stands past the option and its value,
// so the caller goes on with argv[i]. A missing or empty value sets `error` (and leaves `i`
// past the option); the option is still reported as recognised. Returns false and changes
// nothing for any other argument.
bool ParseComOption(int& i, int argc, char** argv, ComNames& names, std::string& error);

}  // namespace qvrx
