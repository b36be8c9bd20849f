/*
 * Holds a single status text under a mutex.
 */
#include "app/StatusLine.h"

#include <string>

namespace qvrx {

void StatusLine::ReportInternalError(std::string_view text, int number) {
  SetText(std::string(text) + " (" + std::to_string(number) + ")");
}

void StatusLine::SetText(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    text_.assign(text);
  }
  // Raised after the text is stored, so whoever takes the flag reads the new text.
  refresh_ = true;
}

std::string StatusLine::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace qvrx
