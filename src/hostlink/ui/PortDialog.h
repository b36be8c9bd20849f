// Dialog 508 "Schnittstellenparameter einstellen": port, bit rate, parity, data bits, stop bits
// and handshake as radio groups. The dialog works on a copy of the six settings and writes it
// back only on "Eingabe".
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "core/Settings.h"
#include "hostlink/Port.h"

class QButtonGroup;
class QGroupBox;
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

  // `devices` are the devices behind COM1..COM4, shown beside the buttons when not empty.
  PortDialog(Settings& settings, const std::array<std::string, 4>& devices = {},
             QWidget* parent = nullptr);

  const PortParams& WorkingCopy() const { return work_; }
  QRadioButton* Radio(int id) const;
  QGroupBox* PortGroup() const { return portGroup_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;

 private:
  struct RadioSpec {
    int id;
    const char* text;
  };
  QGroupBox* AddGroup(const char* title, int groupId, std::initializer_list<RadioSpec> radios,
                      std::int32_t* field, std::int32_t current,
                      const std::array<std::string, 4>* devices = nullptr);

  Settings& settings_;
  PortParams work_;
  QGroupBox* portGroup_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qvrx
