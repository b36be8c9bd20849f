// Test doubles for the windows the control window's parts reach: each implements one of their
// interfaces and does what a test gives it (a member left empty does nothing), and the dialogs
// of the control commands record which of them was opened.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control/ControlCommands.h"
#include "control/ExitSequence.h"
#include "control/PollClock.h"
#include "session/ChannelCommands.h"
#include "session/LinkStatusLine.h"

namespace qvrx::test {

// An override checks its member before calling it, because calling an empty std::function throws
// std::bad_function_call. A test therefore sets just the members it wants to observe, and the
// other calls pass without effect. Post differs: it is handed work that the caller expects to be
// done, so its empty member still does something.
class ScriptedClockWindows : public ClockWindows {
 public:
  std::function<void(int channel)> fetchText;
  std::function<void()> redrawStatus;
  std::function<void(int channel, const std::string& title)> setTitle;
  std::function<void(int channel, const std::string& statusText)> logConnect;
  std::function<void()> labelButtons;
  std::function<void()> editorTitle;
  std::function<void(int channel)> asciiSendStep;
  std::function<void(int channel)> abortAsciiSend;
  // Without it the work runs at once.
  std::function<void(std::function<void()> work)> post;

  void FetchText(int channel) override {
    if (fetchText) fetchText(channel);
  }
  void RedrawStatus() override {
    if (redrawStatus) redrawStatus();
  }
  void SetTitle(int channel, const std::string& title) override {
    if (setTitle) setTitle(channel, title);
  }
  void LogConnect(int channel, const std::string& statusText) override {
    if (logConnect) logConnect(channel, statusText);
  }
  void LabelSessionButtons() override {
    if (labelButtons) labelButtons();
  }
  void RefreshEditorTitle() override {
    if (editorTitle) editorTitle();
  }
  void AsciiSendStep(int channel) override {
    if (asciiSendStep) asciiSendStep(channel);
  }
  void AbortAsciiSend(int channel) override {
    if (abortAsciiSend) abortAsciiSend(channel);
  }
  // With `post` empty the work runs on the caller's stack and has finished before Post returns, so
  // its effects can be checked at once. With `post` set, the closure is moved into the test's
  // function, which may keep it and run it later; until then nothing the work would change has
  // happened.
  void Post(std::function<void()> work) override {
    if (post)
      post(std::move(work));
    else
      work();
  }
};

class ScriptedSessionWindows : public SessionWindows {
 public:
  std::function<void(int channel, const std::string& text)> showStatus;
  std::function<void()> labelButtons;
  std::function<void(int channel)> startConnectText;
  std::function<void()> detachStatusLines;

  void ShowStatus(int channel, const std::string& text) override {
    if (showStatus) showStatus(channel, text);
  }
  void LabelSessionButtons() override {
    if (labelButtons) labelButtons();
  }
  void StartConnectText(int channel) override {
    if (startConnectText) startConnectText(channel);
  }
  void DetachStatusLines() override {
    if (detachStatusLines) detachStatusLines();
  }
};

// Two of these calls ask a question, so their empty members stand for an answer: AskSaveEditor
// gives 1 and AskExit gives false. A test that wants the exit confirmed must set exitDialog, let
// it return true and have it fill in the choices, since nothing here writes them.
class ScriptedExitWindows : public ExitWindows {
 public:
  // Without it the editor has nothing to lose (1).
  std::function<int()> askSaveEditor;
  std::function<void()> abortSends;
  // Without it the exit dialog is cancelled.
  std::function<bool(bool tncSynced, ExitChoices& choices)> exitDialog;
  std::function<void()> waitForTncReset;
  std::function<void()> postQuit;

  int AskSaveEditor() override { return askSaveEditor ? askSaveEditor() : 1; }
  void AbortSends() override {
    if (abortSends) abortSends();
  }
  // The && stops at an empty exitDialog: the result is false and `choices` keeps what the caller
  // put into it.
  bool AskExit(bool tncSynced, ExitChoices& choices) override {
    return exitDialog && exitDialog(tncSynced, choices);
  }
  void WaitForTncReset() override {
    if (waitForTncReset) waitForTncReset();
  }
  void PostQuit() override {
    if (postQuit) postQuit();
  }
};

// ConnectList is the one call here with a result. The others are notifications whose arguments
// reach the test's function unchanged, so the test can check the channel, file or text it was
// called with.
class ScriptedChannelDialogs : public ChannelDialogs {
 public:
  std::function<void(int channel, const std::string& file)> sendAsciiFile;
  std::function<void(int channel)> changeSendParameters;
  // Without it nothing is picked.
  std::function<bool(int channel, std::string& command, int& echo)> connectList;
  std::function<void(int channel)> textFont;
  std::function<void(int channel)> sounds;
  std::function<void(int channel)> channelInfo;
  std::function<void(const std::string& device, const std::string& text)> printText;
  std::function<void(int command)> postToControl;
  std::function<void(int channel)> attachStatusLine;

  void SendAsciiFile(int channel, const std::string& file) override {
    if (sendAsciiFile) sendAsciiFile(channel, file);
  }
  void ChangeSendParameters(int channel) override {
    if (changeSendParameters) changeSendParameters(channel);
  }
  // `command` and `echo` are outputs: to pick an entry the test's function writes them and returns
  // true. With the member empty the call yields false and both keep the caller's values.
  bool ConnectList(int channel, std::string& command, int& echo) override {
    return connectList && connectList(channel, command, echo);
  }
  void OpenTextFont(int channel) override {
    if (textFont) textFont(channel);
  }
  void OpenSounds(int channel) override {
    if (sounds) sounds(channel);
  }
  void OpenChannelInfo(int channel) override {
    if (channelInfo) channelInfo(channel);
  }
  void Print(const std::string& device, const std::string& text) override {
    if (printText) printText(device, text);
  }
  // Nothing is queued or carried out here; a test that wants the command to take effect has to
  // pass it on from postToControl.
  void PostToControl(int command) override {
    if (postToControl) postToControl(command);
  }
  void AttachStatusLine(int channel) override {
    if (attachStatusLine) attachStatusLine(channel);
  }
};

// Notes each dialog or window opened in `calls`: "close", "arrange", "lower 5", "post 2 168",
// "answer", "init 193", "menus", "timing", "input", "status", "redraw", "capture", "callsigns",
// "extract", "font", "help", "product", "editor", "qrv", "connect text".
class RecordingControlDialogs : public ControlDialogs {
 public:
  // Grows in call order and is not cleared here. Comparing the whole vector checks both which
  // calls came and their sequence; a test that looks at one step at a time clears it in between.
  std::vector<std::string> calls;
  int arrangeChoice = 0;  // what the arrangement dialog answers

  void CloseControl() override { calls.push_back("close"); }
  // The call is noted whatever the answer is, so a test finds "arrange" in `calls` even when
  // arrangeChoice was left at 0.
  int Arrange() override {
    calls.push_back("arrange");
    return arrangeChoice;
  }
  void LowerWindow(int win) override { calls.push_back("lower " + std::to_string(win)); }
  // Channel first, then command: PostToChannel(2, 168) gives "post 2 168". Tests compare this
  // text, so a change of order or spacing here breaks their expectations.
  void PostToChannel(int channel, int command) override {
    calls.push_back("post " + std::to_string(channel) + " " + std::to_string(command));
  }
  void ShowTncAnswer() override { calls.push_back("answer"); }
  void RunTncInit(int command) override { calls.push_back("init " + std::to_string(command)); }
  void RefreshMenuStates() override { calls.push_back("menus"); }
  void OpenSessionTiming() override { calls.push_back("timing"); }
  void OpenInputSettings() override { calls.push_back("input"); }
  void OpenProgramStatus() override { calls.push_back("status"); }
  void RedrawControl() override { calls.push_back("redraw"); }
  void OpenCaptureSettings() override { calls.push_back("capture"); }
  void OpenCallsignList() override { calls.push_back("callsigns"); }
  void OpenLogExtract() override { calls.push_back("extract"); }
  void OpenStandardFont() override { calls.push_back("font"); }
  void OpenHostModeHelp() override { calls.push_back("help"); }
  void OpenProductInfo() override { calls.push_back("product"); }
  void LoadEditorFile() override { calls.push_back("editor"); }
  void OpenQrvMonitor() override { calls.push_back("qrv"); }
  void OpenConnectText() override { calls.push_back("connect text"); }
};

}  // namespace qvrx::test
