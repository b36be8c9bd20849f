// Dialog 528 "Quorvex/2 - Programmstatus": connect and link status of the sessions, open
// logfiles, the editor file, running ASCII sends, the poll state of every channel, host mode
// and the editor's changed flag. It refreshes itself every 500 ms while it is open;
// "~Weiter" (501) or Escape closes it.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <string>

#include "core/PollState.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace qvrx {

struct ProgramState;

// What the dialog shows of the editor: its file name (UTF-8) once one was loaded or started,
// empty before; and whether its text has unsaved changes.
struct EditorStatus {
  std::string fileName;
  bool changed = false;
};

class ProgramStatusDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 528;
  static constexpr int kRefreshMs = 500;
  static constexpr int kContinue = 501;
  static constexpr int kLinkGroup = 502;
  static constexpr std::array<int, 4> kConnectLines{570, 571, 572, 682};   // sessions 1..4
  static constexpr std::array<int, 4> kLinkLines{657, 658, 664, 665};      // sessions 1..4
  static constexpr std::array<int, 5> kLogLines{584, 580, 581, 591, 592};  // channels 0..4
  static constexpr int kEditorLine = 583;
  static constexpr std::array<int, 4> kSendLines{662, 663, 666, 667};       // sessions 1..4
  static constexpr std::array<int, 5> kPollLines{634, 635, 636, 680, 681};  // channels 0..4
  static constexpr int kHostModeBox = 660;
  static constexpr int kChangedBox = 661;

  ProgramStatusDialog(ProgramState& state, std::function<EditorStatus()> editor,
                      QWidget* parent = nullptr);

  QLabel* Line(int id) const;
  QCheckBox* Box(int id) const;
  QGroupBox* Group(int id) const;
  QTimer& Timer() { return timer_; }

 public slots:
  // Takes the current state into every line.
  void Refresh();
  void done(int result) override;

 private:
  ProgramState& state_;
  std::function<EditorStatus()> editor_;
  QTimer timer_;
};

// "Standby", "Aktiv" or "Busy" for a poll state, "?" for any other value.
const char* PollStateText(PollLevel pollState);

}  // namespace qvrx
