// The windows the poll clock and the link status reach, the way the remote commands' answers
// leave and what the channel windows' fetches hand on, on Qt: the one implementation of
// ClockWindows, SessionWindows, RemoteSenders and FetchTaps. The windows are looked up when a
// method runs, so the object exists before them; a window that is not there (yet) makes the
// method do nothing.
#pragma once

#include <functional>
#include <string>

#include "control/PollClock.h"
#include "session/Fetch.h"
#include "session/LinkStatusLine.h"
#include "session/RemoteCommands.h"

namespace qvrx {

class Station;

class StationWindows : public ClockWindows,
                       public SessionWindows,
                       public RemoteSenders,
                       public DefaultFetchTaps {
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

  // RemoteSenders
  void SendHostData(int channel, std::string_view text, int echo) override;
  void SendHostCmd(int channel, std::string_view command, int echo) override;
  int StartAsciiSend(const std::string& name, int channel, int quiet) override;
  void Ring() override;

  // FetchTaps: the program's scanner and logfile writer; the remote commands recognised in
  // the drain are answered once the fetch has released the ring.
  void RemoteCommand(int channel, std::string_view line) override;
  void AfterDrain(int channel) override;

 private:
  Station& s_;
  // The logbook QVRX.LOG's writer, which appends after the tick (LogConnectHook).
  std::function<void(int channel, const std::string& statusText)> logbook_;
};

}  // namespace qvrx
