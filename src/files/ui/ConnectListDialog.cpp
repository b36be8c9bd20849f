/*
 * Lets the user pick one entry of a connect list and turns it into a command for a channel. The
 * constructor loads the entries once and ties the buttons, the activation of an entry and the
 * selection to the dialog's methods. A pick stores the command, the QRG and the echo flag in the
 * dialog and closes it with 1. RunConnectList then copies these results to its caller and to the
 * GUI state, which it leaves alone after any other result.
 */
#include "files/ui/ConnectListDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/GuiState.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "files/ConnectList.h"
#include "session/ChannelCommands.h"

namespace qvrx {

namespace {
constexpr int kEntryBytes = Qt::UserRole;  // the entry as read, code page 850
}

ConnectListDialog::ConnectListDialog(int channel, int echo, const std::string& file,
                                     QWidget* parent)
    : QDialog(parent) {
  SetControlId(this, kId);
  setWindowTitle(QString::fromUtf8("Connect-Pfad für Kanal %1 wählen").arg(channel));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(list_, kList);
  list_->setMinimumSize(list_->fontMetrics().averageCharWidth() * 60,
                        list_->fontMetrics().lineSpacing() * 12);
  layout->addWidget(list_, 1);
  for (const std::string& entry : ReadConnectList(file)) {
    auto* item = new QListWidgetItem(FromCp850(entry), list_);
    // The item carries the original bytes beside the converted text, so the command is built from
    // exactly what was read and not from a conversion back.
    item->setData(kEntryBytes, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
  }

  connect_ = new QPushButton(MenuText("~Connect"), this);
  SetControlId(connect_, kConnect);
  cancel_ = new QPushButton(MenuText("~Abbruch"), this);
  SetControlId(cancel_, kCancel);
  echo_ = new QCheckBox(MenuText("~Echo"), this);
  SetControlId(echo_, kEcho);
  echo_->setChecked(echo != 0);
  connect_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(connect_);
  row->addWidget(cancel_);
  row->addStretch(1);
  row->addWidget(echo_);
  layout->addLayout(row);

  connect(connect_, &QPushButton::clicked, this, &ConnectListDialog::Connect);
  connect(cancel_, &QPushButton::clicked, this, &ConnectListDialog::reject);
  connect(list_, &QListWidget::itemSelectionChanged, this, &ConnectListDialog::UpdateButtons);
  // Enter on an entry and a double click act as "~Connect".
  connect(list_, &QListWidget::itemActivated, this, [this] { Connect(); });
  // Starts without a choice, so that "~Connect" stays disabled until the user selects an entry.
  list_->setCurrentRow(-1);
  UpdateButtons();
  list_->setFocus();
}

void ConnectListDialog::UpdateButtons() { connect_->setEnabled(!list_->selectedItems().isEmpty()); }

void ConnectListDialog::Connect() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  // The button is disabled without a selection, but a direct call can still come here.
  if (selected.isEmpty()) {
    done(0);
    return;
  }
  // A local copy of the bytes: the string_view passed below points into it, so it must live until
  // the command is built.
  const QByteArray entry = selected.front()->data(kEntryBytes).toByteArray();
  const ConnectChoice choice = BuildConnectCommand(
      std::string_view(entry.constData(), static_cast<std::size_t>(entry.size())));
  command_ = choice.command;
  qrg_ = choice.qrg;
  // Read only on a pick; after a cancel echoResult_ keeps its initial 0, whatever the box shows.
  echoResult_ = echo_->isChecked() ? 1 : 0;
  done(1);
}

// On false, `command` and `echo` keep the values the caller gave them.
bool RunConnectList(GuiState& state, int channel, std::string& command, int& echo,
                    QWidget* parent) {
  ConnectListDialog dialog(channel, state.ConnectEcho, kConnectFile, parent);
  if (dialog.exec() != 1) return false;
  state.ConnectEcho = dialog.Echo();
  if (!dialog.Qrg().empty()) state.QrgText.Set(dialog.Qrg());
  command = dialog.Command();
  echo = dialog.Echo();
  return true;
}

}  // namespace qvrx
