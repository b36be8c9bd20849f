#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Thread.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;

TEST(SuspendedThread, EntryRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  SuspendedThread t([&] { ran = true; }, 20000, "Sess_thread");
  ASSERT_GT(t.Id(), 0);
  EXPECT_FALSE(t.Started());
  // A thread that ignored its gate would have run and ended within this wait.
  EXPECT_FALSE(t.Join(100));
  EXPECT_FALSE(ran);

  t.Resume();
  t.Resume();  // a second call changes nothing
  EXPECT_TRUE(t.Started());
  EXPECT_TRUE(t.Join(5000));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(t.Join(0));  // stays joined
}

TEST(SuspendedThread, RunsWithTheRequestedStackAndName) {
  std::size_t stack = 0;
  std::string name;
  long tid = 0;
  SuspendedThread t(
      [&] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
          pthread_attr_getstacksize(&attr, &stack);
          pthread_attr_destroy(&attr);
        }
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        name = buf;
        tid = static_cast<long>(syscall(SYS_gettid));
      },
      38192, "V24thread-with-a-long-name");
  t.Resume();
  ASSERT_TRUE(t.Join(5000));
  EXPECT_GE(stack, 38192u);
#ifndef __SANITIZE_THREAD__       // ThreadSanitizer enlarges every stack for itself
  EXPECT_LT(stack, 256u * 1024);  // not the process default of several megabytes
#endif
  EXPECT_EQ(name, "V24thread-with-");  // the kernel keeps 15 characters
  EXPECT_EQ(t.Id(), tid);
}

TEST(SuspendedThread, JoinTimesOutWhileTheEntryRunsAndSucceedsAfterwards) {
  std::promise<void> release;
  auto released = release.get_future().share();
  SuspendedThread t([released] { released.wait(); }, 65536, "join-test");
  t.Resume();
  EXPECT_FALSE(t.Join(20));
  release.set_value();
  EXPECT_TRUE(t.Join(5000));
}

TEST(SuspendedThread, DestroyedUnresumedThreadNeverRunsItsEntry) {
  std::atomic<bool> ran{false};
  auto captured = std::make_shared<int>(7);
  {
    SuspendedThread t([&ran, captured] { ran = true; }, 20000, "never");
    ASSERT_GT(t.Id(), 0);
  }
  // The destructor has waited for the thread to leave, and what the entry held is released.
  EXPECT_FALSE(ran);
  EXPECT_EQ(captured.use_count(), 1);
}

// An entry that keeps going a while after its owner starts to end it, as a serial worker in
// the middle of a read does; the flags are shared so that a thread left running harms nothing.
struct SlowEntry {
  std::shared_ptr<std::atomic<bool>> ending = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
  std::function<void()> Entry() const {
    return [ending = ending, ended = ended] {
      while (!*ending) std::this_thread::yield();
      // Deliberately slower than any grace time an owner might allow itself.
      std::this_thread::sleep_for(500ms);
      *ended = true;
    };
  }
};

TEST(SuspendedThread, DestructorWaitsForARunningEntryToEnd) {
  SlowEntry slow;
  {
    SuspendedThread t(slow.Entry(), 65536, "slow");
    t.Resume();
    *slow.ending = true;
  }
  EXPECT_TRUE(*slow.ended);
}

TEST(SuspendedThread, JoinWithoutLimitWaitsForTheEntry) {
  SlowEntry slow;
  SuspendedThread t(slow.Entry(), 65536, "slow");
  SuspendedThread never([] {}, 20000, "never");
  never.Join();  // never resumed: returns at once
  t.Resume();
  *slow.ending = true;
  t.Join();
  EXPECT_TRUE(*slow.ended);
  EXPECT_TRUE(t.Join(0));
}

TEST(SuspendedThread, ExceptionFromTheEntryDoesNotEndTheProgram) {
  SuspendedThread t([] { throw std::runtime_error("kaputt"); }, 65536, "throwing");
  t.Resume();
  EXPECT_TRUE(t.Join(5000));
}

TEST(SuspendedThread, RefusedThreadHasIdMinusOne) {
  std::atomic<bool> ran{false};
  // More stack than any address space holds.
  SuspendedThread t([&] { ran = true; }, std::size_t{1} << 50, "refused");
  EXPECT_EQ(t.Id(), -1);
  t.Resume();
  EXPECT_FALSE(t.Join(10));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(t.SetTimeCritical());
}

TEST(SuspendedThread, TimeCriticalRaisesThePriorityOrLeavesItNormal) {
  errno = 0;
  const int processNice = getpriority(PRIO_PROCESS, 0);
  int policy = -1;
  sched_param param{};
  int nice = 99;
  SuspendedThread t(
      [&] {
        pthread_getschedparam(pthread_self(), &policy, &param);
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
      },
      38192, "critical");
  EXPECT_TRUE(t.SetTimeCritical());  // set while suspended, as the program does
  t.Resume();
  ASSERT_TRUE(t.Join(5000));
  if (policy == SCHED_FIFO || policy == SCHED_RR) {
    EXPECT_GT(param.sched_priority, 0);
  } else {
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_LE(nice, processNice);
  }
}

}  // namespace
}  // namespace qvrx
