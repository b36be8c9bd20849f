/*
 * Prints text by running a command that reads the job from standard input. PrintText strips the
 * CRs, converts to UTF-8 and turns the result into a box or a 1; Print finds the program, writes
 * the job to a temporary file, starts the command and waits for it to end. The caller is blocked
 * for that time, hence the busy pointer.
 */
#include "core/Print.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/FileHelpers.h"
#include "core/Prompts.h"
#include "platform/Cp850.h"

extern char** environ;

namespace qvrx {

namespace {

bool Executable(const std::string& path) {
  struct stat info {};
  // A directory can pass the X_OK test too, so only regular files count.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The command's full path, or "" when it cannot be found.
std::string Resolve(const std::string& command) {
  if (command.empty()) return {};
  if (command.find('/') != std::string::npos) return Executable(command) ? command : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // An empty entry stands for the current directory: /usr/bin::/bin is searched as /usr/bin, . and
  // /bin. The test is <= so that the empty entry after a trailing colon counts too.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + command;
    if (Executable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

bool PrintQueue::Available() const { return !Resolve(command_).empty(); }

PrintResult PrintQueue::Print(std::string_view text) const {
  const std::string program = Resolve(command_);
  if (program.empty()) return PrintResult::NoQueue;

  // The job goes in through a temporary file on standard input, so that a command that ends
  // early cannot leave the program writing into a closed pipe.
  std::error_code ec;
  std::string job = (std::filesystem::temp_directory_path(ec) / "qvrx-print-XXXXXX").string();
  if (ec) return PrintResult::Failed;
  // mkstemp replaces the six X in job itself, so job names the real file from here on and can be
  // removed by it.
  const int fd = ::mkstemp(job.data());
  if (fd < 0) return PrintResult::Failed;
  bool written = true;
  for (std::size_t done = 0; done < text.size();) {
    // write may take only a part, so the loop goes on from done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!written) {
    std::remove(job.c_str());
    return PrintResult::Failed;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, job.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  bool ok = spawned == 0;
  if (ok) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a normal exit with code 0 counts as printed; death by a signal is a failure.
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // The child opens the job by name, so the file must stay until the wait is over.
  std::remove(job.c_str());
  return ok ? PrintResult::Printed : PrintResult::Failed;
}

int PrintText(Prompts& prompts, const PrintQueue& queue, const std::string& device,
              std::string_view cp850) {
  std::string text(cp850);
  StripCR(text);
  prompts.BusyPointer(true);
  const PrintResult result = queue.Print(Cp850ToUtf8(text));
  prompts.BusyPointer(false);
  switch (result) {
    case PrintResult::Printed:
      return 1;
    case PrintResult::NoQueue:
      ShowError(prompts, device, kNoPrintQueueText);
      return 0;
    case PrintResult::Failed:
      ShowError(prompts, device, kPrintFailedText);
      return 0;
  }
  return 0;
}

}  // namespace qvrx
