#include "hostlink/ui/PortDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui/UiText.h"

namespace qvrx {

PortDialog::PortDialog(Settings& settings, const std::array<std::string, 4>& devices,
                       QWidget* parent)
    : QDialog(parent), settings_(settings), work_(PortParams::From(settings)) {
  setWindowTitle(QStringLiteral("Schnittstellenparameter einstellen"));
  const PortParams start = work_;

  portGroup_ =
      AddGroup("Port", 0, {{509, "COM~1 "}, {510, "COM~2 "}, {511, "COM~3 "}, {512, "COM~4"}},
               &work_.port, start.port, &devices);
  QGroupBox* baud = AddGroup("Baudrate", kBaudGroup,
                             {{516, "2400"},
                              {517, "48~00"},
                              {518, "9~600"},
                              {519, "1~9200"},
                              {520, "3~8400"},
                              {533, "~57600"}},
                             &work_.baud, start.baud);
  QGroupBox* parity =
      AddGroup("Parity", kParityGroup, {{523, "~None "}, {524, "E~ven "}, {525, "~Odd "}},
               &work_.parity, start.parity);
  QGroupBox* dataBits = AddGroup("Databits", kDataBitsGroup, {{521, "7 "}, {522, "8 "}},
                                 &work_.dataBits, start.dataBits);
  QGroupBox* stopBits = AddGroup("Stopbits", kStopBitsGroup, {{526, "1 "}, {527, "2 "}},
                                 &work_.stopBits, start.stopBits);
  QGroupBox* handshake = AddGroup("Handshake", kHandshakeGroup, {{760, "~Hard"}, {761, "~Soft"}},
                                  &work_.handshake, start.handshake);

  // With the line left as the system configured it, only the port can be chosen.
  if (settings.SetLineParams == 0)
    for (QGroupBox* g : {baud, parity, dataBits, stopBits, handshake}) g->setEnabled(false);

  auto* grid = new QGridLayout;
  grid->addWidget(portGroup_, 0, 0, 2, 1);
  grid->addWidget(baud, 0, 1, 2, 1);
  grid->addWidget(parity, 0, 2);
  grid->addWidget(handshake, 1, 2);
  grid->addWidget(dataBits, 0, 3);
  grid->addWidget(stopBits, 1, 3);

  ok_ = new QPushButton(MenuText("~Eingabe"), this);
  cancel_ = new QPushButton(MenuText("~Abbruch"), this);
  SetControlId(ok_, kOk);
  SetControlId(cancel_, kCancel);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &PortDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &PortDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  ok_->setFocus();
}

QGroupBox* PortDialog::AddGroup(const char* title, int groupId,
                                std::initializer_list<RadioSpec> radios, std::int32_t* field,
                                std::int32_t current, const std::array<std::string, 4>* devices) {
  auto* box = new QGroupBox(QString::fromUtf8(title), this);
  if (groupId != 0) SetControlId(box, groupId);
  auto* group = new QButtonGroup(box);
  auto* column = new QVBoxLayout(box);
  int index = 0;
  for (const RadioSpec& r : radios) {
    auto* radio = new QRadioButton(MenuText(r.text), box);
    SetControlId(radio, r.id);
    group->addButton(radio, r.id);
    if (r.id == current) radio->setChecked(true);
    const std::string* device =
        devices && index < static_cast<int>(devices->size()) ? &(*devices)[index] : nullptr;
    if (device && !device->empty()) {
      auto* row = new QHBoxLayout;
      row->addWidget(radio);
      auto* label = new QLabel(QString::fromStdString(*device), box);
      label->setTextFormat(Qt::PlainText);
      label->setEnabled(false);  // shown greyed: a hint, not a control
      row->addWidget(label, 1);
      column->addLayout(row);
    } else {
      column->addWidget(radio);
    }
    ++index;
  }
  column->addStretch(1);
  // Toggled rather than clicked, so a choice made with the arrow keys counts as well.
  connect(group, &QButtonGroup::idToggled, this, [field](int id, bool on) {
    if (on) *field = id;
  });
  return box;
}

QRadioButton* PortDialog::Radio(int id) const { return FindControl<QRadioButton>(this, id); }

void PortDialog::accept() {
  // One locked store: the serial worker may be taking its snapshot of these right now.
  work_.StoreInto(settings_);
  QDialog::accept();
}

}  // namespace qvrx
