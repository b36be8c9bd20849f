// Dialog 508 "Schnittstellenparameter einstellen": port, bit rate, parity, data bits, stop bits
// and handshake as radio groups. The dialog works on a copy of the six settings and writes it
// back only on "Eingabe". Beside the COM buttons, the serial devices present: picking one sets
// the device behind the chosen COM button, taken over on "Eingabe" as well.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "hostlink/Port.h"
#include "platform/ComNames.h"
#include "platform/SerialDevices.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qvrx {

class PortDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 508;
  static constexpr int kOk = 501;  // default button
  static constexpr int kCancel = 513;
  // Group boxes; the port group has no id of its own.
  static constexpr int kBaudGroup = 638;
  static constexpr int kParityGroup = 639;
  static constexpr int kStopBitsGroup = 640;
  static constexpr int kDataBitsGroup = 641;
  static constexpr int kHandshakeGroup = 762;

  // `names` (optional) gives the devices behind COM1..COM4, shown beside the buttons, and takes
  // a picked device on "Eingabe"; without it there is no device list. The list looks for
  // devices under `devRoot` each time the dialog opens.
  explicit PortDialog(Settings& settings, ComNames* names = nullptr, QWidget* parent = nullptr,
                      std::string devRoot = "/dev");

  const PortParams& WorkingCopy() const { return work_; }
  QRadioButton* Radio(int id) const;
  QGroupBox* PortGroup() const { return portGroup_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QListWidget* DeviceList() const { return list_; }
  QLabel* DeviceState() const { return state_; }
  QLabel* DeviceLabel(int com) const;  // the device shown beside COM1..COM4
  // The soundcard modem over AGW: its host:port, the radio port, and the button that puts
  // the agw: line behind the chosen COM button.
  QLineEdit* AgwAddress() const { return agwAddress_; }
  QSpinBox* AgwRadioPort() const { return agwRadio_; }
  QPushButton* AgwButton() const { return agwUse_; }
  QLabel* AgwState() const { return agwState_; }
  // Lists the devices present again (done each time the dialog opens).
  void RefreshDevices();
  // On a first run: when the chosen COM button's built-in device is not present, the first
  // device found is picked for it as the dialog opens, as if the user had picked it.
  void PreselectForFirstRun() { preselect_ = true; }

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct RadioSpec {
    int id;
    const char* text;
  };
  QGroupBox* AddGroup(const char* title, int groupId, std::initializer_list<RadioSpec> radios,
                      std::int32_t* field, std::int32_t current, bool deviceLabels = false);
  QGroupBox* MakeDeviceGroup();
  QGroupBox* MakeAgwGroup();
  void AgwPicked();
  void ShowAgwDevice();   // fills the AGW fields from the chosen COM's agw: device
  int ChosenCom() const;  // 1..4, 0 when no COM button is checked
  std::string ShownDevice(int com) const;
  void ShowChosenDevice();  // selects the chosen COM's device in the list
  void DevicePicked();
  void ShowState();
  void SetDeviceLabel(int com);

  Settings& settings_;
  ComNames* names_;
  std::string devRoot_;
  PortParams work_;
  std::array<std::string, 4> picked_;  // "" where nothing was picked
  std::array<QLabel*, 4> deviceLabels_{};
  std::vector<SerialDevice> devices_;
  bool selecting_ = false;  // the list's selection is being set, not picked
  bool preselect_ = false;  // pick a device for the chosen COM button at the next refresh
  QGroupBox* portGroup_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* state_ = nullptr;
  QLineEdit* agwAddress_ = nullptr;
  QSpinBox* agwRadio_ = nullptr;
  QPushButton* agwUse_ = nullptr;
  QLabel* agwState_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qvrx
