#include "app/ui/SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace qvrx {

namespace {
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Only an async-signal-safe write here; the GUI thread does the rest.
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

SignalBridge::SignalBridge(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    while (::read(signalPipe[0], buf, sizeof buf) > 0) {
    }
    if (onSignal_) onSignal_();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  // A write beyond the file-size limit then fails with EFBIG, is reported and cleaned up,
  // instead of killing the program in the middle of writing QVRX.INI.
  ::signal(SIGXFSZ, SIG_IGN);
}

SignalBridge::~SignalBridge() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) ::sigaction(sig, &sa, nullptr);
  delete notifier_;
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace qvrx
