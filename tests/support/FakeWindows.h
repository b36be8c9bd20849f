// Test doubles for the window side of the program frame: a window system that keeps the
// geometry and visibility of seven windows in memory, and a frame host that records the order
// of the steps it is asked for.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgramFrame.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/WindowSystem.h"

namespace qvrx::test {

// Window calls take effect at once and are logged in order. One for a window whose `exists` flag
// is unset changes nothing and logs nothing, so the log holds effective calls only. Window numbers
// index the arrays unchecked and must lie below kWindows.
class FakeWindows : public WindowSystem {
 public:
  int width = 1024;
  int height = 768;
  // Nothing in this class sets these flags: RecordingHost does when it creates a window, or a test
  // sets them directly.
  std::array<bool, kWindows> exists{};
  std::array<FrameRect, kWindows> rect{};
  std::array<bool, kWindows> visible{};
  std::array<MemoryTextView, kWindows> text;
  std::vector<std::string> log;  // "Place 5 16,624,376,128", "Show 6", "Activate 0", ...

  int ScreenWidth() const override { return width; }
  int ScreenHeight() const override { return height; }
  bool Exists(int win) const override { return exists[win]; }
  // A missing window yields an empty rectangle even if `rect` holds values for it.
  FrameRect Geometry(int win) const override { return exists[win] ? rect[win] : FrameRect{}; }
  void Place(int win, const FrameRect& r) override {
    if (!exists[win]) return;
    rect[win] = r;
    log.push_back("Place " + std::to_string(win) + " " + std::to_string(r.x) + "," +
                  std::to_string(r.y) + "," + std::to_string(r.cx) + "," + std::to_string(r.cy));
  }
  void Show(int win) override {
    if (!exists[win]) return;
    visible[win] = true;
    log.push_back("Show " + std::to_string(win));
  }
  void Hide(int win) override {
    if (!exists[win]) return;
    visible[win] = false;
    log.push_back("Hide " + std::to_string(win));
  }
  bool Visible(int win) const override { return exists[win] && visible[win]; }
  // Activating also makes a hidden window visible, but logs just the "Activate" entry, no "Show".
  void Activate(int win) override {
    if (!exists[win]) return;
    visible[win] = true;
    log.push_back("Activate " + std::to_string(win));
  }
  // The control window has no text view, so it gives null like a missing window. Other pointers
  // lead into `text` and last as long as this object.
  TextView* Text(int win) override {
    return exists[win] && win != kWinControl ? &text[win] : nullptr;
  }
};

// Stands in for the real frame: each step is noted in `steps`, then its effect is imitated on
// `windows` and on the alive flags of the shared state. The state is held by reference and must
// outlive the host.
class RecordingHost : public FrameHost {
 public:
  explicit RecordingHost(ProgramState& state) : state_(state) {}

  FakeWindows windows;
  std::vector<std::string> steps;
  // With one of these set the step is still recorded before it reports failure.
  bool failInit = false;
  bool failControl = false;
  // What the message loop does: by default the user confirms the exit at once.
  std::function<void()> loop;
  // A window thread that does not end: its alive flag stays set after closing.
  bool monitorHangs = false;

  bool InitWindowSystem() override {
    steps.push_back("InitWindowSystem");
    return !failInit;
  }
  bool CreateControlWindow() override {
    steps.push_back("CreateControlWindow");
    // Returning here leaves the control window missing, so later calls on it have no effect.
    if (failControl) return false;
    windows.exists[kWinControl] = true;
    windows.visible[kWinControl] = true;
    return true;
  }
  void CreateEditorWindow() override {
    steps.push_back("CreateEditorWindow");
    // The editor exists from now on but stays hidden until something shows or activates it.
    windows.exists[kWinEditor] = true;
  }
  WindowSystem& Windows() override { return windows; }
  bool CreateMonitorWindow() override {
    steps.push_back("CreateMonitorWindow");
    windows.exists[0] = true;
    // Window 0 is the monitor; its saved FrameShown setting decides whether it starts visible.
    windows.visible[0] = state_.settings.Channel[0].FrameShown != 0;
    state_.MonitorAlive = true;
    return true;
  }
  bool CreateSessionWindows() override {
    steps.push_back("CreateSessionWindows");
    // Windows 1 to 4 belong to the session channels, so the window number doubles as the index
    // into the settings.
    for (int ch = 1; ch <= 4; ++ch) {
      windows.exists[ch] = true;
      windows.visible[ch] = state_.settings.Channel[ch].FrameShown != 0;
    }
    state_.SessionsAlive = true;
    return true;
  }
  void StartTncInitialisation() override { steps.push_back("StartTncInitialisation"); }
  void ShowCurrentChannel(int channel) override {
    steps.push_back("ShowCurrentChannel " + std::to_string(channel));
  }
  void SetMenuBarStates() override { steps.push_back("SetMenuBarStates"); }
  void RunMessageLoop() override {
    steps.push_back("RunMessageLoop");
    // A given loop replaces the default entirely: KeepRunning stays as it leaves it.
    if (loop) {
      loop();
    } else {
      state_.KeepRunning = false;
    }
  }
  // Only the alive flags change; the windows keep their `exists` and `visible` flags. With
  // monitorHangs set, a caller waiting for MonitorAlive to clear meets its timeout case.
  void CloseChannelWindows() override {
    steps.push_back("CloseChannelWindows");
    if (!monitorHangs) state_.MonitorAlive = false;
    state_.SessionsAlive = false;
  }
  void DestroyControlWindow() override { steps.push_back("DestroyControlWindow"); }

 private:
  ProgramState& state_;
};

}  // namespace qvrx::test
