// Dialog 577: pick a prepared connect path from QVRX.CON for one session. The list box holds
// the file's entries; "~Connect" (or Enter, or a double click on an entry) builds the connect
// command "c " + path and takes the entry's QRG for the logbook.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace qvrx {

struct GuiState;

class ConnectListDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 577;
  static constexpr int kList = 578;
  static constexpr int kConnect = 501;
  static constexpr int kCancel = 513;
  static constexpr int kEcho = 593;

  // Reads the list from `file` (the caller has made sure it exists). `echo` sets "~Echo".
  ConnectListDialog(int channel, int echo, const std::string& file, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* ConnectButton() const { return connect_; }
  QPushButton* CancelButton() const { return cancel_; }
  QCheckBox* EchoBox() const { return echo_; }

  // After result 1: the command (code page 850), the QRG (empty when the entry has none) and
  // the state of "~Echo".
  const std::string& Command() const { return command_; }
  const std::string& Qrg() const { return qrg_; }
  int Echo() const { return echoResult_; }

  // "~Connect": closes with 1 and the choice, or with 0 when no entry is selected.
  void Connect();

 private:
  void UpdateButtons();

  QListWidget* list_;
  QCheckBox* echo_;
  QPushButton* connect_;
  QPushButton* cancel_;
  std::string command_;
  std::string qrg_;
  int echoResult_ = 0;
};

// The connect-list dialog for `channel` on QVRX.CON with the run's "~Echo" state. On a pick it
// keeps "~Echo" for the next time, takes the entry's QRG into QrgText (an entry without one
// leaves it), and returns true with the command and the echo flag.
bool RunConnectList(GuiState& state, int channel, std::string& command, int& echo, QWidget* parent);

}  // namespace qvrx
