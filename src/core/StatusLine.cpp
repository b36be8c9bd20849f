/*
 * Keeps the status text and three receive rates under one mutex and hands out copies, so other
 * threads can report while a window reads; each text change ends in SetText, which also raises the
 * refresh flag, while new rates raise none.
 */
#include "core/StatusLine.h"

#include <string>

namespace qvrx {

void StatusLine::ReportInternalError(std::string_view text, int number) {
  SetNumbered(text, number);
}

void StatusLine::ShowNotice(std::string_view text, int number) { SetNumbered(text, number); }

void StatusLine::SetNumbered(std::string_view text, int number) {
  SetText(std::string(text) + " (" + std::to_string(number) + ")");
}

void StatusLine::SetText(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    text_.assign(text);
  }
  // Raised only after the text is stored, so whoever takes the flag then reads this text or a
  // newer one.
  refresh_ = true;
}

std::string StatusLine::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void StatusLine::SetRates(int monitor, int session1, int session2) {
  std::lock_guard lock(mutex_);
  rates_ = {monitor, session1, session2};
  ratesValid_ = true;
}

std::string StatusLine::RatesText() const {
  std::lock_guard lock(mutex_);
  if (!ratesValid_) return "Byte/s: -/-/- ";
  return "Byte/s: " + std::to_string(rates_[0]) + "/" + std::to_string(rates_[1]) + "/" +
         std::to_string(rates_[2]) + " ";
}

}  // namespace qvrx
