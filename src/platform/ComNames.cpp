/*
 * Resolves COM1 to COM4 to device paths from four layers: option, environment, stored and default,
 * the first non-empty one winning. Each setter writes only its own layer, so storing a device
 * never displaces one given as an option. The mutex guards the layers.
 */
#include "platform/ComNames.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace qvrx {

ComNames::ComNames() {
  // The default numbering is one lower: COM1 is /dev/ttyS0.
  for (int com = 1; com <= 4; ++com)
    layers_[com - 1].fallback = "/dev/ttyS" + std::to_string(com - 1);
}

ComNames::ComNames(const ComNames& other) {
  // A mutex cannot be copied, so only the layers are, under the source's lock.
  std::lock_guard lock(other.mutex_);
  layers_ = other.layers_;
}

ComNames& ComNames::operator=(const ComNames& other) {
  // Without this test, self-assignment would lock the same mutex twice. scoped_lock takes both
  // without deadlock, even when two objects are assigned to each other at once.
  if (this == &other) return *this;
  std::scoped_lock lock(mutex_, other.mutex_);
  layers_ = other.layers_;
  return *this;
}

void ComNames::ApplyEnvironment() {
  std::lock_guard lock(mutex_);
  for (int com = 1; com <= 4; ++com) {
    const std::string var = "QVRX_COM" + std::to_string(com);
    const char* value = std::getenv(var.c_str());
    // An empty variable counts as unset.
    if (value && *value) layers_[com - 1].environment = value;
  }
}

void ComNames::Set(int com, const std::string& device) {
  std::lock_guard lock(mutex_);
  if (com >= 1 && com <= 4) layers_[com - 1].option = device;
}

void ComNames::SetStored(int com, const std::string& device) {
  std::lock_guard lock(mutex_);
  if (com >= 1 && com <= 4) layers_[com - 1].stored = device;
}

std::string ComNames::Stored(int com) const {
  std::lock_guard lock(mutex_);
  if (com < 1 || com > 4) return {};
  return layers_[com - 1].stored;
}

// Takes no lock itself and returns a reference into `l`; callers hold the mutex until they have
// copied the result.
const std::string& ComNames::Pick(const Layers& l, ComSource* source) {
  ComSource s = ComSource::Default;
  const std::string* device = &l.fallback;
  if (!l.option.empty()) {
    s = ComSource::Option;
    device = &l.option;
  } else if (!l.environment.empty()) {
    s = ComSource::Environment;
    device = &l.environment;
  } else if (!l.stored.empty()) {
    s = ComSource::Stored;
    device = &l.stored;
  }
  if (source) *source = s;
  return *device;
}

std::string ComNames::DeviceFor(const std::string& portName) const {
  // Case is ignored, so "com3" gives COM3's device; "COM10" fails the length test and comes back
  // unchanged.
  if (portName.size() == 4 && strncasecmp(portName.c_str(), "COM", 3) == 0 && portName[3] >= '1' &&
      portName[3] <= '4')
    return Device(portName[3] - '0');
  return portName;
}

std::string ComNames::Device(int com) const {
  std::lock_guard lock(mutex_);
  if (com < 1 || com > 4) return {};
  return Pick(layers_[com - 1], nullptr);
}

ComSource ComNames::Source(int com) const {
  std::lock_guard lock(mutex_);
  ComSource source = ComSource::Default;
  if (com >= 1 && com <= 4) Pick(layers_[com - 1], &source);
  return source;
}

// True means the argument was consumed, even with a missing device name, so the caller must look
// at `error` as well. On false `i` is untouched.
bool ParseComOption(int& i, int argc, char** argv, ComNames& names, std::string& error) {
  if (i < 0 || i >= argc || !argv[i]) return false;
  const char* arg = argv[i];
  if (std::strncmp(arg, "--com", 5) != 0 || arg[5] < '1' || arg[5] > '4') return false;
  const int com = arg[5] - '0';
  const char* rest = arg + 6;
  if (*rest != '\0' && *rest != '=') return false;  // --com10, --comX...: not ours

  const std::string option(arg, 6);
  const char* value = nullptr;
  if (*rest == '=') {
    value = rest + 1;
    i += 1;
  } else {
    // A following option is not taken as the device name.
    if (i + 1 < argc && argv[i + 1] && std::strncmp(argv[i + 1], "--", 2) != 0) {
      value = argv[i + 1];
      i += 2;
    } else {
      i += 1;
    }
  }
  // `i` has already moved on here, so parsing can continue after the error. "--com1=" ends up here
  // too.
  if (!value || !*value) {
    error = "Option " + option + ": Gerätename fehlt (z.B. " + option + " /dev/ttyUSB0)";
    return true;
  }
  names.Set(com, value);
  return true;
}

}  // namespace qvrx
