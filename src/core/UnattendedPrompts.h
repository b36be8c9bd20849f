// Prompts that can be switched to answer by themselves: once an exit runs that nobody watches
// (a signal: logout, service stop, Ctrl+C), no box may wait for an answer. Until then every call
// goes to the real prompts; afterwards what a box would say goes to the status line and to
// standard error, questions take the box's default and dialogs count as cancelled.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "core/Prompts.h"

namespace qvrx {

class StatusLine;

class UnattendedPrompts : public Prompts {
 public:
  // `errors` receives the lines for standard error (a test passes a file of its own).
  UnattendedPrompts(Prompts& inner, StatusLine& status, std::FILE* errors = stderr)
      : inner_(inner), status_(status), errors_(errors) {}

  void SetUnattended() { unattended_ = true; }
  bool Unattended() const { return unattended_; }

  void Message(const std::string& title, const std::string& text, BoxIcon icon) override;
  bool YesNo(const std::string& title, const std::string& text) override;
  void Information(const std::string& title, const std::string& heading,
                   const std::string& text) override;
  bool OpenFile(const std::string& title, const std::string& mask, std::string& result) override;
  bool SaveAsFile(const std::string& title, const std::string& mask, std::string& result) override;
  int FileExists(const std::string& fileName) override;
  bool FileName(const std::string& title, std::string& name, bool wordWrapEnabled,
                int& saveWordWrap) override;
  bool LineInput(const std::string& title, std::string& text) override;
  bool PortParameters(Settings& settings) override;
  bool FirstRunPortParameters(Settings& settings) override;
  void BusyPointer(bool busy) override { inner_.BusyPointer(busy); }

 private:
  // Shows "title: text" (line ends as blanks) in the status line and writes it to `errors_`.
  void Tell(const std::string& title, const std::string& text);

  Prompts& inner_;
  StatusLine& status_;
  std::FILE* errors_;
  std::atomic<bool> unattended_{false};  // set on the GUI thread by the signal's handler
};

}  // namespace qvrx
