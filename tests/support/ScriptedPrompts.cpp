/*
 * Answers the program's prompts from queues that a test fills beforehand, one queue per kind of
 * question. Each prompt is first recorded in `shown`, then takes the front entry of its queue. An
 * empty queue means No or cancel, except in LineInput, which throws.
 */
#include "support/ScriptedPrompts.h"

#include <stdexcept>

namespace qvrx {

namespace {
// On an empty queue `out` keeps its value, so callers preset the answer that applies without a
// script.
template <typename T>
bool TakeFront(std::deque<T>& queue, T& out) {
  if (queue.empty()) return false;
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}
}  // namespace

void ScriptedPrompts::Record(Shown item) {
  shown.push_back(item);
  // Runs after the item is stored and before an answer is taken, so the callback can still queue
  // the answer to this very prompt.
  if (onShown) onShown(shown.back());
}

void ScriptedPrompts::Message(const std::string& title, const std::string& text, BoxIcon icon) {
  Record({"Message", title, text, icon});
}

bool ScriptedPrompts::YesNo(const std::string& title, const std::string& text) {
  Record({"YesNo", title, text, BoxIcon::Question});
  // Unscripted questions are answered No.
  bool answer = false;
  TakeFront(yesNo, answer);
  return answer;
}

void ScriptedPrompts::Information(const std::string& title, const std::string& heading,
                                  const std::string& text) {
  // The record has a single text field, so heading and text are joined by a line break.
  Record({"Information", title, heading + "\n" + text, BoxIcon::Information});
}

bool ScriptedPrompts::OpenFile(const std::string& title, const std::string& mask,
                               std::string& result) {
  return FileDialog("OpenFile", title, mask, result);
}

bool ScriptedPrompts::SaveAsFile(const std::string& title, const std::string& mask,
                                 std::string& result) {
  return FileDialog("SaveAsFile", title, mask, result);
}

bool ScriptedPrompts::FileDialog(const char* kind, const std::string& title,
                                 const std::string& mask, std::string& result) {
  Record({kind, title, mask, BoxIcon::Information});
  std::string answer;
  // An empty string in the queue scripts a cancel: it is used up, and `result` stays unchanged.
  if (!TakeFront(files, answer) || answer.empty()) return false;
  result = answer;
  return true;
}

int ScriptedPrompts::FileExists(const std::string& fileName) {
  Record({"FileExists", fileName, "", BoxIcon::Question});
  // Without a script the dialog counts as cancelled.
  int answer = kBtnCancel;
  TakeFront(fileExists, answer);
  return answer;
}

bool ScriptedPrompts::FileName(const std::string& title, std::string& name, bool, int&) {
  // Records the name proposed by the caller, before an answer overwrites it.
  Record({"FileName", title, name, BoxIcon::Information});
  std::string answer;
  if (!TakeFront(fileNames, answer) || answer.empty()) return false;
  name = answer;
  return true;
}

bool ScriptedPrompts::LineInput(const std::string& title, std::string& text) {
  Record({"LineInput", title, text, BoxIcon::Information});
  // Callers may ask again until they get an answer: an unscripted question ends the test
  // instead of looping for ever.
  if (lineInputs.empty()) throw std::logic_error("ScriptedPrompts: no answer for " + title);
  std::string answer;
  // The queue is not empty here, so false means a scripted cancel.
  if (!TakeFront(lineInputs, answer) || answer.empty()) return false;
  text = answer;
  return true;
}

bool ScriptedPrompts::PortParameters(Settings& settings) {
  Record({"PortParameters", "Schnittstellenparameter einstellen", "", BoxIcon::Information});
  return AnswerPortParameters(settings);
}

bool ScriptedPrompts::FirstRunPortParameters(Settings& settings) {
  Record(
      {"FirstRunPortParameters", "Schnittstellenparameter einstellen", "", BoxIcon::Information});
  return AnswerPortParameters(settings);
}

// The scripted answer is a function that may edit the settings in place, as a user would, and
// whose result tells whether they were accepted. An empty function cancels, like an empty queue.
// Both port dialogs share this queue.
bool ScriptedPrompts::AnswerPortParameters(Settings& settings) {
  std::function<bool(Settings&)> answer;
  if (!TakeFront(portParameters, answer) || !answer) return false;
  return answer(settings);
}

// Gives kind and title only, such as "FileExists:a.txt", for comparing a whole sequence of prompts
// at once.
std::vector<std::string> ScriptedPrompts::Summary() const {
  std::vector<std::string> out;
  for (const auto& s : shown) out.push_back(s.kind + ":" + s.title);
  return out;
}

}  // namespace qvrx
