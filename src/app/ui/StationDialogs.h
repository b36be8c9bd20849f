// The dialogs and windows the commands of the control window and of the channel windows and the
// exit sequence open, on Qt: the one implementation of ControlDialogs, ChannelDialogs and
// ExitWindows. Each command's dialog is found here by
// the method RunControlCommand calls. The windows are looked up when a method runs, so the
// object exists before them; a window that is not there (yet) makes the method do nothing.
#pragma once

#include <memory>

#include "control/ControlCommands.h"
#include "control/ExitSequence.h"
#include "session/ChannelCommands.h"

namespace qvrx {

class AnswerWindow;
class Station;

class StationDialogs : public ControlDialogs, public ChannelDialogs, public ExitWindows {
 public:
  explicit StationDialogs(Station& station);
  ~StationDialogs() override;

  // ControlDialogs
  void CloseControl() override;
  int Arrange() override;
  void LowerWindow(int win) override;
  void PostToChannel(int channel, int command) override;
  void ShowTncAnswer() override;
  void RunTncInit(int command) override;
  void RefreshMenuStates() override;
  void OpenSessionTiming() override;
  void OpenInputSettings() override;
  void OpenProgramStatus() override;
  void RedrawControl() override;
  void OpenCaptureSettings() override;
  void OpenCallsignList() override;
  void OpenLogExtract() override;
  void OpenStandardFont() override;
  void OpenHostModeHelp() override;
  void OpenProductInfo() override;
  void LoadEditorFile() override;
  void OpenQrvMonitor() override;
  void OpenConnectText() override;

  // ChannelDialogs
  void SendAsciiFile(int channel, const std::string& file) override;
  void ChangeSendParameters(int channel) override;
  bool ConnectList(int channel, std::string& command, int& echo) override;
  void OpenTextFont(int channel) override;
  void OpenSounds(int channel) override;
  void OpenChannelInfo(int channel) override;
  void Print(const std::string& device, const std::string& text) override;
  void PostToControl(int command) override;
  void AttachStatusLine(int channel) override;

  // ExitWindows
  int AskSaveEditor() override;
  void AbortSends() override;
  bool AskExit(bool tncSynced, ExitChoices& choices) override;
  void WaitForTncReset() override;
  void PostQuit() override;

 private:
  Station& s_;
  // Dialog 620, opened by the first "~TNC-Antwort" and refreshed by the later ones.
  std::unique_ptr<AnswerWindow> answers_;
};

}  // namespace qvrx
