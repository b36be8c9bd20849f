/*
 * Stands in front of the real prompts and decides at the start of each call who answers. While the
 * unattended flag is clear, the call and its result pass straight through. Once it is set, Tell
 * turns the box's wording into one line for the status display and the error stream, and the
 * method returns a fixed answer without opening anything. Callers therefore need no special case
 * for an exit that nobody watches.
 */
#include "core/UnattendedPrompts.h"

#include "core/StatusLine.h"

namespace qvrx {

namespace {

// One line: line ends become blanks, the trailing ones go.
std::string OneLine(const std::string& text) {
  std::string out;
  // Each line end character becomes its own blank, so a CR LF inside the text leaves two;
  // "Fehler.\r\n\n" ends as "Fehler." and a text of line ends alone becomes empty.
  for (char c : text) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

void UnattendedPrompts::Tell(const std::string& title, const std::string& text) {
  const std::string line = OneLine(title) + ": " + OneLine(text);
  status_.SetText(line);
  // With a null stream the message still reaches the status line. The flush gets the line out at
  // once even when the stream is a buffered file.
  if (errors_) {
    std::fprintf(errors_, "quorvex: %s\n", line.c_str());
    std::fflush(errors_);
  }
}

void UnattendedPrompts::Message(const std::string& title, const std::string& text, BoxIcon icon) {
  if (!unattended_) return inner_.Message(title, text, icon);
  Tell(title, text);
}

bool UnattendedPrompts::YesNo(const std::string& title, const std::string& text) {
  if (!unattended_) return inner_.YesNo(title, text);
  Tell(title, text + " - Ja");  // the box's default button
  return true;
}

void UnattendedPrompts::Information(const std::string& title, const std::string& heading,
                                    const std::string& text) {
  if (!unattended_) return inner_.Information(title, heading, text);
  Tell(title, heading + " " + text);
}

bool UnattendedPrompts::OpenFile(const std::string& title, const std::string& mask,
                                 std::string& result) {
  if (!unattended_) return inner_.OpenFile(title, mask, result);
  // Only the title is reported, and `result` stays as the caller passed it, so it may be used only
  // after true.
  Tell(title, "abgebrochen");
  return false;
}

bool UnattendedPrompts::SaveAsFile(const std::string& title, const std::string& mask,
                                   std::string& result) {
  if (!unattended_) return inner_.SaveAsFile(title, mask, result);
  Tell(title, "abgebrochen");
  return false;
}

int UnattendedPrompts::FileExists(const std::string& fileName) {
  if (!unattended_) return inner_.FileExists(fileName);
  // There is no title here, so the file name takes its place in the line; the cancel answer
  // chooses nothing on the user's behalf.
  Tell(fileName, "abgebrochen");
  return kBtnCancel;
}

bool UnattendedPrompts::FileName(const std::string& title, std::string& name, bool wordWrapEnabled,
                                 int& saveWordWrap) {
  if (!unattended_) return inner_.FileName(title, name, wordWrapEnabled, saveWordWrap);
  Tell(title, "abgebrochen");
  return false;
}

bool UnattendedPrompts::LineInput(const std::string& title, std::string& text) {
  if (!unattended_) return inner_.LineInput(title, text);
  Tell(title, "abgebrochen");
  return false;
}

bool UnattendedPrompts::PortParameters(Settings& settings) {
  if (!unattended_) return inner_.PortParameters(settings);
  Tell("Schnittstelle", "abgebrochen");
  return false;
}

bool UnattendedPrompts::FirstRunPortParameters(Settings& settings) {
  if (!unattended_) return inner_.FirstRunPortParameters(settings);
  Tell("Schnittstelle", "abgebrochen");
  return false;
}

}  // namespace qvrx
