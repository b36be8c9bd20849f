// What a test of the channel windows' commands runs them on: a fresh state in a temporary
// directory, scripted boxes, recorded tones, fake windows and a text view in memory. A test
// fixture derives from it, so the pieces keep their names (state, prompts, commands, view, ...).
#pragma once

#include <gtest/gtest.h>

#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "session/ChannelCommands.h"
#include "support/FakeWindows.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx::test {

class ChannelCommandRig : public ::testing::Test {
 protected:
  // Runs `command` of the window of `channel` on `view`.
  bool Run(int command, int channel = 2) {
    return RunChannelCommand(state, prompts, tones, &windows, commands, channel, command, view);
  }

  ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
  RecordingTones tones;
  FakeWindows windows;
  ScriptedChannelDialogs commands;
  MemoryTextView view;
};

}  // namespace qvrx::test
