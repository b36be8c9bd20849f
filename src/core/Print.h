// Printing a text block: the device names LPT1, LPT2, LPT3 and PRN stand for the system's
// default print queue, which takes the job through the `lp` command. The command is a seam: a
// test hands in a script of its own and nothing reaches a printer.
//
//   PrintQueue queue;  // "lp" on the PATH
//   PrintText(prompts, queue, "LPT1", view.ExportSelection());
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qvrx {

class Prompts;

enum class PrintResult { Printed, NoQueue, Failed };

class PrintQueue {
 public:
  // `command` is a program name looked up on the PATH, or a path.
  explicit PrintQueue(std::string command = "lp") : command_(std::move(command)) {}

  const std::string& Command() const { return command_; }
  // True when the command exists and may be run.
  bool Available() const;
  // Runs the command with `text` (UTF-8, LF line ends) on its standard input and waits for it.
  PrintResult Print(std::string_view text) const;

 private:
  std::string command_;
};

// Prints `cp850` (a control's selection, CR LF or LF line ends) on `queue`. Without a queue, or
// when the queue refuses the job, a box with `device` as its title says so; the text stays
// where it was. Returns 1 when the job was handed over.
int PrintText(Prompts& prompts, const PrintQueue& queue, const std::string& device,
              std::string_view cp850);

inline constexpr const char* kNoPrintQueueText =
    "Sorry - es ist kein Drucker eingerichtet (das Programm lp fehlt). Der Text wurde nicht "
    "gedruckt.\n\n";
inline constexpr const char* kPrintFailedText =
    "Sorry - der Drucker hat den Text nicht angenommen. Der Text wurde nicht gedruckt.\n\n";

}  // namespace qvrx
