// The windows the poll clock and the link status reach, on Qt: the one implementation of
// ClockWindows and SessionWindows. The windows are looked up when a method runs, so the object
// exists before them; a window that is not there (yet) makes the method do nothing.
#pragma once

#include <functional>
#include <string>

#include "control/PollClock.h"
#include "session/LinkStatusLine.h"

namespace qvrx {

class Station;

class StationWindows : public ClockWindows, public SessionWindows {
 public:
  explicit StationWindows(Station& station);

  // ClockWindows
  void FetchText(int channel) override;
  void RedrawStatus() override;
  void SetTitle(int channel, const std::string& title) override;
  void LogConnect(int channel, const std::string& statusText) override;
  void LabelSessionButtons() override;  // and SessionWindows
  void RefreshEditorTitle() override;
  void AsciiSendStep(int channel) override;
  void AbortAsciiSend(int channel) override;
  void Post(std::function<void()> work) override;

  // SessionWindows
  void ShowStatus(int channel, const std::string& text) override;
  void StartConnectText(int channel) override;
  void DetachStatusLines() override;

 private:
  Station& s_;
  // The logbook QVRX.LOG's writer, which appends after the tick (LogConnectHook).
  std::function<void(int channel, const std::string& statusText)> logbook_;
};

}  // namespace qvrx
