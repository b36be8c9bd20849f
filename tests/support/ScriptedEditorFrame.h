// A test double for the editor's window: it does what a test gives it (a member left empty does
// nothing).
#pragma once

#include <functional>
#include <string>

#include "files/EditorCommands.h"

namespace qvrx::test {

// Each override forwards to the member of matching purpose, so a test sets just those it wants to
// observe. The check before each call is needed because calling an empty std::function throws
// std::bad_function_call.
class ScriptedEditorFrame : public EditorFrame {
 public:
  std::function<void(const std::string& title)> setTitle;
  std::function<void()> showWindowTop;
  std::function<void(int command)> postToControl;
  // Gets the channel and path exactly as the editor code passed them; no file is read here.
  std::function<void(int channel, const std::string& path)> sendFile;
  std::function<void()> blockToClipboard;
  std::function<void()> pasteFromClipboard;
  std::function<void()> textFont;
  std::function<void(bool on)> applyWordWrap;
  std::function<void()> refreshMenuStates;

  // Titles are not stored: a test that wants to compare them has to keep them in its callback.
  void SetTitle(const std::string& title) override {
    if (setTitle) setTitle(title);
  }
  void ShowWindowTop() override {
    if (showWindowTop) showWindowTop();
  }
  void PostToControl(int command) override {
    if (postToControl) postToControl(command);
  }
  void SendFile(int channel, const std::string& path) override {
    if (sendFile) sendFile(channel, path);
  }
  void BlockToClipboard() override {
    if (blockToClipboard) blockToClipboard();
  }
  void PasteFromClipboard() override {
    if (pasteFromClipboard) pasteFromClipboard();
  }
  // This one is served by `textFont`, whose name differs from the method's.
  void OpenTextFont() override {
    if (textFont) textFont();
  }
  void ApplyWordWrap(bool on) override {
    if (applyWordWrap) applyWordWrap(on);
  }
  void RefreshMenuStates() override {
    if (refreshMenuStates) refreshMenuStates();
  }
};

}  // namespace qvrx::test
