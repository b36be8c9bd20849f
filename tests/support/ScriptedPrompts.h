// A Prompts double for tests: records every box and dialog it was asked to show and answers
// from scripted queues (an empty queue answers "cancel" / "no").
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/Prompts.h"

namespace qvrx {

class ScriptedPrompts : public Prompts {
 public:
  struct Shown {
    std::string kind;  // "Message", "YesNo", "Information", "OpenFile", "SaveAsFile",
                       // "FileExists", "FileName", "LineInput", "PortParameters",
                       // "FirstRunPortParameters"
    std::string title;
    std::string text;
    BoxIcon icon = BoxIcon::Information;
  };

  // Scripted answers, taken front first.
  std::deque<bool> yesNo;
  std::deque<std::string> files;       // OpenFile / SaveAsFile; "" = cancelled
  std::deque<int> fileExists;          // kBtnAppend, kBtnOverwrite, kBtnCancel
  std::deque<std::string> fileNames;   // FileName; "" = cancelled
  std::deque<std::string> lineInputs;  // LineInput; an empty answer = cancelled
  // PortParameters: an empty queue cancels; a function may change the settings and confirm.
  std::deque<std::function<bool(Settings&)>> portParameters;
  // Called after every shown item, e.g. to record the program's state at that moment.
  std::function<void(const Shown&)> onShown;

  std::vector<Shown> shown;
  int busyDepth = 0;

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
  void BusyPointer(bool busy) override { busyDepth += busy ? 1 : -1; }

  // The kinds and titles shown so far, e.g. "Message:QVRX.INI (100 Zeilen)".
  std::vector<std::string> Summary() const;

 private:
  void Record(Shown item);
  bool FileDialog(const char* kind, const std::string& title, const std::string& mask,
                  std::string& result);
  bool AnswerPortParameters(Settings& settings);
};

}  // namespace qvrx
