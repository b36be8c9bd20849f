// A test double for the initialisation dialog's part in the steps after a progress line: it does
// what a test gives it (a member left empty does nothing; a wait without one goes on at once).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "hostlink/TncInit.h"

namespace qvrx::test {

class ScriptedInitSteps : public InitSteps {
 public:
  std::function<void(std::string_view text)> append;
  std::function<void(int ms, std::function<void()> next)> wait;
  std::function<void(const std::string& title)> setControlTitle;
  std::function<void()> done;

  void Append(std::string_view text) override {
    if (append) append(text);
  }
  void Wait(int ms, std::function<void()> next) override {
    if (wait)
      wait(ms, std::move(next));
    else
      next();
  }
  void SetControlTitle(const std::string& title) override {
    if (setControlTitle) setControlTitle(title);
  }
  void Done() override {
    if (done) done();
  }
};

}  // namespace qvrx::test
