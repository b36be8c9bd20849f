#include "platform/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

namespace qvrx {

namespace {

// glibc places the thread descriptor and the static TLS blocks of all loaded libraries inside
// the stack it allocates. This reserve on top of the requested size keeps that much usable.
constexpr std::size_t kStackReserve = 16384;

std::size_t StackBytesFor(std::size_t requested) {
  const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
  std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
  if (size > SIZE_MAX / 2) return size;  // absurd: let pthread_create refuse it
  size += kStackReserve;
  return (size + page - 1) / page * page;
}

bool MissingRights(int err) { return err == EPERM || err == EACCES; }

}  // namespace

// Shared between the object and the thread; the start routine holds it until it returns.
struct ThreadState {
  std::mutex mutex;
  std::condition_variable cv;
  std::function<void()> entry;
  std::string name;
  long tid = 0;           // kernel thread id, published by the thread on start
  bool gateOpen = false;  // Resume() or release by the destructor
  bool runEntry = false;  // what to do once the gate opens
  bool finished = false;  // the start routine is about to return
};

struct SuspendedThread::Impl {
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
  pthread_t thread{};
  bool created = false;
  std::atomic<bool> started{false};  // Resume() was called
  bool handedOff = false;            // joined or detached: the pthread handle is no longer ours

  // Waits until the start routine is done with the entry, then reaps the thread.
  void WaitAndJoin() {
    {
      std::unique_lock lock(state->mutex);
      state->cv.wait(lock, [&] { return state->finished; });
    }
    if (handedOff) return;
    pthread_join(thread, nullptr);
    handedOff = true;
  }
};

namespace {

void* ThreadMain(void* arg) {
  // The start routine owns one reference to the shared state.
  std::shared_ptr<ThreadState> state(std::move(*static_cast<std::shared_ptr<ThreadState>*>(arg)));
  delete static_cast<std::shared_ptr<ThreadState>*>(arg);

  bool run;
  {
    std::unique_lock lock(state->mutex);
    state->tid = static_cast<long>(syscall(SYS_gettid));
    state->cv.notify_all();
    state->cv.wait(lock, [&] { return state->gateOpen; });
    run = state->runEntry;
  }
  if (run && state->entry) {
    try {
      state->entry();
    } catch (const std::exception& e) {
      // Leaving the start routine with an exception would end the whole program.
      std::fprintf(stderr, "%s: %s\n", state->name.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "%s: unknown exception\n", state->name.c_str());
    }
  }
  {
    std::lock_guard lock(state->mutex);
    state->entry = nullptr;  // release what the entry captured on this thread
    state->finished = true;
  }
  state->cv.notify_all();
  return nullptr;
}

}  // namespace

SuspendedThread::SuspendedThread(std::function<void()> entry, std::size_t stackSize,
                                 const char* name)
    : impl_(std::make_unique<Impl>()) {
  impl_->state->entry = std::move(entry);
  impl_->state->name = name ? name : "thread";

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return;
  pthread_attr_setstacksize(&attr, StackBytesFor(stackSize));

  auto* arg = new std::shared_ptr<ThreadState>(impl_->state);
  const int rc = pthread_create(&impl_->thread, &attr, ThreadMain, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    impl_->state->entry = nullptr;
    return;
  }
  impl_->created = true;

  if (name && *name) {
    char shortName[16];  // the kernel keeps 15 characters
    std::strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(impl_->thread, shortName);
  }

  // The thread publishes its kernel id right away; wait for it so Id() is meaningful.
  std::unique_lock lock(impl_->state->mutex);
  impl_->state->cv.wait_for(lock, std::chrono::seconds(5), [&] { return impl_->state->tid != 0; });
}

SuspendedThread::~SuspendedThread() {
  if (!impl_->created) return;
  auto& st = *impl_->state;
  {
    std::lock_guard lock(st.mutex);
    if (!st.gateOpen) {
      // Never resumed: let the thread go without running the entry.
      st.gateOpen = true;
      st.runEntry = false;
    }
  }
  st.cv.notify_all();
  if (impl_->handedOff) return;

  if (pthread_equal(pthread_self(), impl_->thread)) {
    // Destroyed from its own entry: joining itself would deadlock.
    pthread_detach(impl_->thread);
    return;
  }
  // An unresumed thread leaves at once; a running one is waited for.
  impl_->WaitAndJoin();
}

long SuspendedThread::Id() const {
  if (!impl_->created) return -1;
  std::lock_guard lock(impl_->state->mutex);
  return impl_->state->tid;
}

bool SuspendedThread::Started() const { return impl_->started; }

void SuspendedThread::Resume() {
  if (!impl_->created || impl_->started.exchange(true)) return;
  {
    std::lock_guard lock(impl_->state->mutex);
    impl_->state->gateOpen = true;
    impl_->state->runEntry = true;
  }
  impl_->state->cv.notify_all();
}

bool SuspendedThread::SetTimeCritical() {
  if (!impl_->created || impl_->handedOff) return false;
  bool otherFailure = false;

  // 1. Real-time scheduling at the highest priority granted: the full range with the right
  //    to it, else up to RLIMIT_RTPRIO.
  rlimit rtLimit{};
  const bool haveRtLimit = getrlimit(RLIMIT_RTPRIO, &rtLimit) == 0;
  for (int policy : {SCHED_FIFO, SCHED_RR}) {
    const int maxPrio = sched_get_priority_max(policy);
    if (maxPrio < 0) continue;
    sched_param param{};
    param.sched_priority = maxPrio;
    int err = pthread_setschedparam(impl_->thread, policy, &param);
    if (err == 0) return true;
    if (MissingRights(err) && haveRtLimit && rtLimit.rlim_cur > 0) {
      const rlim_t allowed = std::min<rlim_t>(rtLimit.rlim_cur, static_cast<rlim_t>(maxPrio));
      param.sched_priority = static_cast<int>(allowed);
      err = pthread_setschedparam(impl_->thread, policy, &param);
      if (err == 0) return true;
    }
    if (err == ESRCH) return false;
    if (!MissingRights(err)) otherFailure = true;
  }

  // 2. The lowest nice value allowed: -20 with the right to it, else 20 - RLIMIT_NICE.
  const long tid = Id();
  if (tid <= 0) return false;
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (current == -1 && errno != 0) return false;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -20) == 0) return true;
  int err = errno;
  if (MissingRights(err)) {
    rlimit niceLimit{};
    if (getrlimit(RLIMIT_NICE, &niceLimit) == 0 && niceLimit.rlim_cur > 0) {
      const long lowest = niceLimit.rlim_cur == RLIM_INFINITY || niceLimit.rlim_cur >= 40
                              ? -20
                              : 20 - static_cast<long>(niceLimit.rlim_cur);
      if (lowest < current) {
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), static_cast<int>(lowest)) == 0)
          return true;
        err = errno;
      }
    }
  }
  // 3. Without the rights the thread simply runs at normal priority.
  if (!MissingRights(err)) return false;
  return !otherFailure;
}

bool SuspendedThread::Join(int ms) {
  if (!impl_->created) return false;
  {
    std::unique_lock lock(impl_->state->mutex);
    if (!impl_->state->cv.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                                   [&] { return impl_->state->finished; }))
      return false;
  }
  if (impl_->handedOff) return true;  // detached or joined before
  // The start routine has nothing left to do but return.
  pthread_join(impl_->thread, nullptr);
  impl_->handedOff = true;
  return true;
}

void SuspendedThread::Join() {
  if (!impl_->created || !impl_->started) return;
  impl_->WaitAndJoin();
}

}  // namespace qvrx
