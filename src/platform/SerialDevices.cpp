/*
 * Builds the list of serial ports to offer and the texts that describe them. ListSerialDevices
 * collects names under the device root, and Probe opens each one briefly to set its state or
 * reject it. By-id links are gathered first, and the nodes they resolve to are then left out of
 * the plain names. FirstRunDevice relies on that order when it takes the front entry.
 */
#include "platform/SerialDevices.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace qvrx {

namespace {

// The names in `dir` that start with `prefix`, sorted so that ttyS2 comes before ttyS10.
std::vector<std::string> NamesIn(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  // A missing directory counts as empty, as when there is no serial/by-id.
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string ra = a.substr(prefix.size()), rb = b.substr(prefix.size());
    const bool na = !ra.empty() && std::all_of(ra.begin(), ra.end(), ::isdigit);
    const bool nb = !rb.empty() && std::all_of(rb.begin(), rb.end(), ::isdigit);
    // With prefix ttyS the suffixes "2" and "10" have lengths 1 and 2, so ttyS2 comes first; plain
    // text order would put ttyS10 ahead.
    if (na && nb && ra.size() != rb.size()) return ra.size() < rb.size();
    return a < b;
  });
  return names;
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string result = real;
  std::free(real);
  return result;
}

// Follows links, so a by-id link yields the group of its device node. A group id without a name is
// returned as digits, and a failed stat gives an empty string.
std::string GroupOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  if (const group* g = ::getgrgid(st.st_gid)) return g->gr_name;
  return std::to_string(st.st_gid);
}

// Opens `device.path` for a moment and fills in its state; false when it does not answer.
bool Probe(SerialDevice& device) {
  device.group = GroupOf(device.path);
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
  // becoming the controlling terminal.
  const int fd = ::open(device.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    switch (err) {
      case EACCES:
      case EPERM:
        device.state = SerialState::NoPermission;
        return true;
      case EBUSY:
        device.state = SerialState::Busy;
        return true;
      // These errors mean no device is behind the node, so it is dropped from the list; the other
      // failures keep it listed with a state that explains them.
      case EIO:
      case ENXIO:
      case ENODEV:
      case ENOENT:
        return false;
      default:
        device.state = SerialState::Failed;
        device.detail = std::strerror(err);
        return true;
    }
  }
  bool answers = ::isatty(fd) == 1;
  // A serial port the kernel reserved a node for but found no UART behind.
  serial_struct info{};
  // A driver that does not support this ioctl makes it fail, and the port then still counts as
  // answering.
  if (answers && ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN) answers = false;
  if (answers) {
    // TIOCEXCL only keeps unprivileged openers out; a privileged one sees it through
    // TIOCGEXCL. This program also takes a lock on the line it uses.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
      device.state = SerialState::Busy;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      device.state = SerialState::Busy;
    } else {
      ::flock(fd, LOCK_UN);
      device.state = SerialState::Free;
    }
  }
  ::close(fd);
  return answers;
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const std::string& devRoot) {
  std::vector<SerialDevice> devices;
  std::set<std::string> reached;  // nodes a by-id link already stands for

  const std::string byId = devRoot + "/serial/by-id";
  for (const std::string& name : NamesIn(byId, "")) {
    SerialDevice d;
    d.path = byId + "/" + name;
    d.name = name;
    d.target = RealPath(d.path);
    if (d.target.empty()) continue;  // a link to a node that has gone
    if (!Probe(d)) continue;
    // Recorded only after a successful probe. If a link resolves to /dev/ttyUSB0, the loop below
    // finds that path here and skips ttyUSB0, so the port is listed once.
    reached.insert(d.target);
    devices.push_back(std::move(d));
  }
  for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    for (const std::string& name : NamesIn(devRoot, prefix)) {
      SerialDevice d;
      d.path = devRoot + "/" + name;
      d.name = name;
      const std::string real = RealPath(d.path);
      if (real.empty() || reached.count(real)) continue;
      if (!Probe(d)) continue;
      devices.push_back(std::move(d));
    }
  }
  return devices;
}

std::string NoPermissionText(const std::string& group) {
  // Joining root is never suggested: an empty group or "root" becomes dialout, while a group such
  // as uucp is named as it is.
  const std::string g = group.empty() || group == "root" ? "dialout" : group;
  return "Keine Berechtigung – Benutzer in die Gruppe " + g + " aufnehmen (sudo adduser $USER " +
         g + "), dann neu anmelden";
}

std::string SerialStateText(const SerialDevice& device) {
  switch (device.state) {
    case SerialState::Free:
      return "frei";
    case SerialState::Busy:
      return "belegt – von einem Programm exklusiv geöffnet";
    case SerialState::NoPermission:
      return NoPermissionText(device.group);
    case SerialState::Failed:
      return "nicht nutzbar: " + device.detail;
  }
  return {};
}

// Suggests a device only while the port still has its built-in default and that default is not
// among the listed devices. For COM1 that is /dev/ttyS0, matched by path or by link target. An
// empty result means there is nothing to suggest.
std::string FirstRunDevice(const ComNames& names, int com,
                           const std::vector<SerialDevice>& devices) {
  if (com < 1 || com > 4 || devices.empty() || names.Source(com) != ComSource::Default) return {};
  const std::string standard = names.Device(com);
  for (const SerialDevice& d : devices)
    if (d.path == standard || d.target == standard) return {};
  return devices.front().path;
}

}  // namespace qvrx
