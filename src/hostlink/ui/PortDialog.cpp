/*
 * Builds the port dialog and holds its choices back until accept. Radio buttons write their ids
 * straight into work_, while a device from the list or the AGW fields goes into picked_ for the
 * chosen COM button. ShownDevice merges picked_ with names_, and the labels, the list selection
 * and the AGW fields read the device through it. After a change of COM button ShowChosenDevice
 * brings list and fields into line, with selecting_ keeping DevicePicked from taking that for a
 * pick.
 */
#include "hostlink/ui/PortDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "tnc/AgwLine.h"

namespace qvrx {

namespace {

constexpr int kDeviceLabelChars = 22;  // shown beside a COM button
constexpr int kListChars = 48;         // the widest line the list makes room for

// The short state in the list; the full text with the hint goes below it.
const char* ShortState(SerialState state) {
  switch (state) {
    case SerialState::Free:
      return "frei";
    case SerialState::Busy:
      return "belegt";
    case SerialState::NoPermission:
      return "keine Berechtigung";
    case SerialState::Failed:
      return "Fehler";
  }
  // A state without a case above gives an empty text, never a null pointer.
  return "";
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), s.size()); }

}  // namespace

PortDialog::PortDialog(Settings& settings, ComNames* names, QWidget* parent, std::string devRoot)
    : QDialog(parent),
      settings_(settings),
      names_(names),
      devRoot_(std::move(devRoot)),
      work_(PortParams::From(settings)) {
  setWindowTitle(QStringLiteral("Schnittstellenparameter einstellen"));
  KeepTitleVisible(this);
  const PortParams start = work_;

  portGroup_ = AddGroup("Port", 0,
                        {{portbtn::kCom1, "COM~1 "},
                         {portbtn::kCom2, "COM~2 "},
                         {portbtn::kCom3, "COM~3 "},
                         {portbtn::kCom4, "COM~4"}},
                        &work_.port, start.port, names_ != nullptr);
  QGroupBox* baud = AddGroup("Baudrate", kBaudGroup,
                             {{portbtn::kBaud2400, "2400"},
                              {portbtn::kBaud4800, "48~00"},
                              {portbtn::kBaud9600, "9~600"},
                              {portbtn::kBaud19200, "1~9200"},
                              {portbtn::kBaud38400, "3~8400"},
                              {portbtn::kBaud57600, "~57600"}},
                             &work_.baud, start.baud);
  QGroupBox* parity = AddGroup("Parity", kParityGroup,
                               {{portbtn::kParityNone, "~None "},
                                {portbtn::kParityEven, "E~ven "},
                                {portbtn::kParityOdd, "~Odd "}},
                               &work_.parity, start.parity);
  QGroupBox* dataBits =
      AddGroup("Databits", kDataBitsGroup, {{portbtn::kData7, "7 "}, {portbtn::kData8, "8 "}},
               &work_.dataBits, start.dataBits);
  QGroupBox* stopBits =
      AddGroup("Stopbits", kStopBitsGroup, {{portbtn::kStop1, "1 "}, {portbtn::kStop2, "2 "}},
               &work_.stopBits, start.stopBits);
  QGroupBox* handshake =
      AddGroup("Handshake", kHandshakeGroup,
               {{portbtn::kHardHandshake, "~Hard"}, {portbtn::kSoftHandshake, "~Soft"}},
               &work_.handshake, start.handshake);

  // With the line left as the system configured it, only the port can be chosen.
  if (settings.SetLineParams == 0)
    for (QGroupBox* g : {baud, parity, dataBits, stopBits, handshake}) g->setEnabled(false);

  // The device list stands beside the COM buttons; the line parameters follow.
  const int first = names_ ? 2 : 1;
  auto* grid = new QGridLayout;
  // Port and baud groups span two rows, so that the two smaller groups of each later column stack
  // beside them. The AGW group sits in the third row, below the device list.
  grid->addWidget(portGroup_, 0, 0, 2, 1);
  if (names_) grid->addWidget(MakeDeviceGroup(), 0, 1, 2, 1);
  if (names_) grid->addWidget(MakeAgwGroup(), 2, 1);
  grid->addWidget(baud, 0, first, 2, 1);
  grid->addWidget(parity, 0, first + 1);
  grid->addWidget(handshake, 1, first + 1);
  grid->addWidget(dataBits, 0, first + 2);
  grid->addWidget(stopBits, 1, first + 2);

  const EnterCancel buttons = EnterCancelRow(this, kOk, kCancel);
  ok_ = buttons.enter;
  cancel_ = buttons.cancel;

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons.row);
  ok_->setFocus();

  // Wide enough for the whole title beside the window manager's buttons.
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  setMinimumWidth(
      std::max(layout->sizeHint().width(), title.horizontalAdvance(windowTitle()) + 160));
}

// Builds one radio group and ties it to a field of work_. The control ids are also the values kept
// there, so the id of the chosen button is what the field receives. If `current` matches no
// button, none is checked and the field keeps its value until the user chooses.
QGroupBox* PortDialog::AddGroup(const char* title, int groupId,
                                std::initializer_list<RadioSpec> radios, std::int32_t* field,
                                std::int32_t current, bool deviceLabels) {
  auto* box = new QGroupBox(QString::fromUtf8(title), this);
  if (groupId != 0) SetControlId(box, groupId);
  auto* group = new QButtonGroup(box);
  auto* column = new QVBoxLayout(box);
  int index = 0;
  for (const RadioSpec& r : radios) {
    auto* radio = new QRadioButton(MenuText(r.text), box);
    SetControlId(radio, r.id);
    group->addButton(radio, r.id);
    // Done before the signal is connected below, so checking the start value does not run the
    // handler.
    if (r.id == current) radio->setChecked(true);
    if (deviceLabels && index < 4) {
      auto* row = new QHBoxLayout;
      row->addWidget(radio);
      auto* label = new QLabel(box);
      label->setTextFormat(Qt::PlainText);
      label->setMinimumWidth(label->fontMetrics().averageCharWidth() * kDeviceLabelChars);
      label->setEnabled(false);  // shown greyed: a hint, not a control
      row->addWidget(label, 1);
      column->addLayout(row);
      // The label must be in the array before SetDeviceLabel looks it up; index 0 belongs to COM1.
      deviceLabels_[index] = label;
      SetDeviceLabel(index + 1);
    } else {
      column->addWidget(radio);
    }
    ++index;
  }
  column->addStretch(1);
  // Toggled rather than clicked, so a choice made with the arrow keys counts as well.
  connect(group, &QButtonGroup::idToggled, this, [this, field, deviceLabels](int id, bool on) {
    // A change toggles two buttons, the old one off and the new one on; only the latter carries
    // the new value.
    if (!on) return;
    *field = id;
    // Must follow the store into the field: ShowChosenDevice finds the COM button through
    // work_.port.
    if (deviceLabels) ShowChosenDevice();
  });
  return box;
}

QGroupBox* PortDialog::MakeAgwGroup() {
  auto* box = new QGroupBox(QStringLiteral("Soundkarten-Modem (AGW)"), this);
  auto* column = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  auto* addressLabel = new QLabel(QStringLiteral("Host:Port"), box);
  agwAddress_ = new QLineEdit(QStringLiteral("127.0.0.1:8000"), box);
  addressLabel->setBuddy(agwAddress_);
  auto* radioLabel = new QLabel(QStringLiteral("Funkport"), box);
  agwRadio_ = new QSpinBox(box);
  agwRadio_->setRange(0, 255);
  radioLabel->setBuddy(agwRadio_);
  agwUse_ = new QPushButton(MenuText("~AGW verwenden"), box);
  // Otherwise QDialog would make this button the default while it has the focus, and Enter would
  // press it instead of the dialog's own default button.
  agwUse_->setAutoDefault(false);
  row->addWidget(addressLabel);
  row->addWidget(agwAddress_, 1);
  row->addWidget(radioLabel);
  row->addWidget(agwRadio_);
  row->addWidget(agwUse_);
  agwState_ = new QLabel(box);
  agwState_->setTextFormat(Qt::PlainText);
  agwState_->setWordWrap(true);
  column->addLayout(row);
  column->addWidget(agwState_);
  connect(agwUse_, &QPushButton::clicked, this, [this] { AgwPicked(); });
  ShowAgwDevice();
  return box;
}

void PortDialog::AgwPicked() {
  const int com = ChosenCom();
  const std::string address = agwAddress_->text().trimmed().toStdString();
  std::string device = "agw:" + address;
  // Port 0 is left out of the device string: HOST:8000 gives agw:HOST:8000 with port 0 and
  // agw:HOST:8000:2 with port 2.
  if (agwRadio_->value() != 0) device += ":" + std::to_string(agwRadio_->value());
  tncsim::AgwAddress parsed;
  // The parsed radio port must equal the spin box. An address typed with a port of its own, such
  // as HOST:8000:3 while the box shows 0, could otherwise be taken with a port the box does not
  // show. On a refusal picked_ keeps what it had.
  if (com == 0 || !tncsim::ParseAgwDevice(device, parsed) ||
      parsed.radioPort != agwRadio_->value()) {
    agwState_->setText(com == 0 ? QStringLiteral("Erst einen COM-Port wählen")
                                : QStringLiteral("Erwartet HOST:PORT, z. B. 127.0.0.1:8000"));
    return;
  }
  picked_[com - 1] = device;
  SetDeviceLabel(com);
  // Also drops the list selection when no listed device matches the agw: line, and replaces an
  // earlier error text with the new state.
  ShowChosenDevice();
}

void PortDialog::ShowAgwDevice() {
  // The label is null when the dialog was built without names_, as the AGW group is then not made.
  if (!agwState_) return;
  const int com = ChosenCom();
  tncsim::AgwAddress parsed;
  // The test for 0 must come first, because ShownDevice indexes picked_ with com - 1. For a device
  // that is no agw: line only the state text is cleared; address and radio port stay in their
  // fields, ready for use with another COM button.
  if (com == 0 || !tncsim::ParseAgwDevice(ShownDevice(com), parsed)) {
    agwState_->clear();
    return;
  }
  const std::string device = ShownDevice(com);
  // A host with colons goes into brackets so that the port's colon stays distinct: host a::b and
  // port 8000 give [a::b]:8000. The radio port is not part of this text, since AgwPicked adds it
  // from the spin box.
  const bool v6 = parsed.host.find(':') != std::string::npos;
  const std::string address = (v6 ? "[" + parsed.host + "]" : parsed.host) + ":" + parsed.port;
  agwAddress_->setText(FromUtf8(address));
  agwRadio_->setValue(parsed.radioPort);
  agwState_->setText(QStringLiteral("COM") + QString::number(com) +
                     QStringLiteral(" geht zum Soundkarten-Modem ") + FromUtf8(device));
}

QGroupBox* PortDialog::MakeDeviceGroup() {
  auto* box = new QGroupBox(QStringLiteral("Serielle Geräte"), this);
  auto* column = new QVBoxLayout(box);
  list_ = new QListWidget(box);
  list_->setMinimumWidth(QFontMetrics(list_->font()).averageCharWidth() * kListChars);
  list_->setMinimumHeight(QFontMetrics(list_->font()).lineSpacing() * 8);
  state_ = new QLabel(box);
  state_->setTextFormat(Qt::PlainText);
  state_->setWordWrap(true);
  state_->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the command can be copied
  column->addWidget(list_, 1);
  column->addWidget(state_);
  // Clicked as well as changed: picking the device already selected for another COM button
  // still sets it for the chosen one.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { DevicePicked(); });
  // A click on a new row therefore calls DevicePicked twice; the second call only stores the same
  // path again.
  connect(list_, &QListWidget::itemClicked, this, [this] { DevicePicked(); });
  return box;
}

void PortDialog::SetDeviceLabel(int com) {
  // `com` must be 1..4. The label is null when the port group was built without device labels.
  QLabel* label = deviceLabels_[com - 1];
  if (!label) return;
  const QString device = FromUtf8(ShownDevice(com));
  // A long by-id path is shortened in the middle; the tool tip has it whole.
  const int width = label->fontMetrics().averageCharWidth() * kDeviceLabelChars;
  label->setText(label->fontMetrics().elidedText(device, Qt::ElideMiddle, width));
  label->setToolTip(device);
}

QLabel* PortDialog::DeviceLabel(int com) const {
  return com >= 1 && com <= 4 ? deviceLabels_[com - 1] : nullptr;
}

// Relies on the four COM button ids being consecutive: kCom1 gives 1 and kCom1 + 3 gives 4.
// Callers must check for 0 before they use the result as an index.
int PortDialog::ChosenCom() const {
  const int com = work_.port - portbtn::kCom1 + 1;
  return com >= 1 && com <= 4 ? com : 0;
}

std::string PortDialog::ShownDevice(int com) const {
  // `com` must be 1..4. A pick hides the device from names_ until the dialog is accepted; since an
  // empty string means no pick, an empty device cannot be picked.
  if (!picked_[com - 1].empty()) return picked_[com - 1];
  return names_ ? names_->Device(com) : std::string();
}

void PortDialog::showEvent(QShowEvent* event) {
  if (list_) RefreshDevices();
  QDialog::showEvent(event);
}

void PortDialog::RefreshDevices() {
  if (!list_) return;
  devices_ = ListSerialDevices(devRoot_);
  // Clearing and refilling the list can move its current row. Without the flag DevicePicked would
  // store a device that nobody chose.
  selecting_ = true;
  list_->clear();
  for (const SerialDevice& d : devices_) {
    QString text = FromUtf8(d.name);
    // A by-id name is long: the node it leads to and the state go on a second line.
    text += d.target.empty() ? QStringLiteral("  ")
                             : QStringLiteral("\n    → ") + FromUtf8(d.target) + ' ';
    text += '(' + QString::fromUtf8(ShortState(d.state)) + ')';
    // Rows are added in the order of devices_, one for each entry, so a row number is also the
    // index into devices_. Sorting the list alone would break DevicePicked and ShowState.
    auto* item = new QListWidgetItem(text, list_);
    item->setToolTip(FromUtf8(d.path));
  }
  selecting_ = false;
  if (preselect_ && names_) {
    // Cleared at once, so that a later refresh does not pick again. A device already picked for
    // the chosen COM button is left alone, and so is the button when FirstRunDevice gives an empty
    // string.
    preselect_ = false;
    const int com = ChosenCom();
    const std::string first = com != 0 && picked_[com - 1].empty()
                                  ? FirstRunDevice(*names_, com, devices_)
                                  : std::string();
    if (!first.empty()) {
      picked_[com - 1] = first;
      SetDeviceLabel(com);
    }
  }
  if (devices_.empty()) {
    // Written directly, because ShowChosenDevice would end in ShowState, which clears this label
    // when no row is current.
    state_->setText(QStringLiteral("Keine seriellen Geräte gefunden"));
  } else {
    ShowChosenDevice();
  }
}

void PortDialog::ShowChosenDevice() {
  if (!list_) return;
  const int com = ChosenCom();
  int row = -1;
  if (com != 0) {
    const std::string device = ShownDevice(com);
    // A device matches by its path or by the node it leads to. The loop runs to the end, so with
    // matches in rows 0 and 2 row 2 is selected. A device not in the list, such as an agw: line,
    // leaves the row at -1.
    for (std::size_t i = 0; i < devices_.size(); ++i)
      if (devices_[i].path == device || devices_[i].target == device) row = static_cast<int>(i);
  }
  selecting_ = true;
  list_->setCurrentRow(row);
  if (row < 0) list_->clearSelection();
  selecting_ = false;
  // Called here because DevicePicked, which would refresh the text, returns early while selecting_
  // is set.
  ShowState();
  ShowAgwDevice();
}

void PortDialog::DevicePicked() {
  if (selecting_) return;
  const int row = list_->currentRow();
  const int com = ChosenCom();
  if (row < 0 || row >= static_cast<int>(devices_.size()) || com == 0) {
    ShowState();
    return;
  }
  // Only the dialog's own copy changes here; names_ receives the path in accept.
  picked_[com - 1] = devices_[row].path;
  SetDeviceLabel(com);
  ShowState();
}

void PortDialog::ShowState() {
  if (!state_) return;
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(devices_.size())) {
    state_->clear();
    return;
  }
  const SerialDevice& d = devices_[row];
  QString text = FromUtf8(SerialStateText(d));
  const int com = ChosenCom();
  // A device given on the command line or in the environment stays in force.
  if (com != 0 && names_ && !picked_[com - 1].empty()) {
    // Reached only after a pick for this COM button. If COM2 was set by option and another device
    // is picked for it, the text says that the pick is stored but names the option's device as the
    // one in force.
    const ComSource source = names_->Source(com);
    if (source == ComSource::Option || source == ComSource::Environment) {
      const QString n = QString::number(com);
      text += QStringLiteral("\nCOM") + n + QStringLiteral(" wird gespeichert; es gilt aber ") +
              FromUtf8(names_->Device(com)) +
              (source == ComSource::Option ? QStringLiteral(" (Option --com") + n + ')'
                                           : QStringLiteral(" (QVRX_COM") + n + ')');
    }
  }
  state_->setText(text);
}

QRadioButton* PortDialog::Radio(int id) const { return FindControl<QRadioButton>(this, id); }

void PortDialog::accept() {
  // One locked store: the serial worker may be taking its snapshot of these right now.
  work_.StoreInto(settings_);
  // Covers all four buttons, not just the chosen one: devices picked for COM1 and then COM3 are
  // both stored. Buttons without a pick are skipped, so their stored device is not overwritten
  // with an empty string.
  if (names_)
    for (int com = 1; com <= 4; ++com)
      if (!picked_[com - 1].empty()) names_->SetStored(com, picked_[com - 1]);
  // Comes last, since it closes the dialog and emits accepted; whoever reacts to that finds the
  // new values in place.
  QDialog::accept();
}

}  // namespace qvrx
