// Dialog 500 "Programminformation": the program's picture in the upper frame, its name and
// purpose, the frame "Version" with the version text, and "~Weiter".
#pragma once

#include <QDialog>
#include <QPixmap>

class QGroupBox;
class QLabel;
class QPushButton;

namespace qvrx {

inline constexpr const char* kProductInfoTitle = "Programminformation";
inline constexpr const char* kProductVersionText = "24.4.1994  (ß-V 0.206)";
inline constexpr const char* kProductNameText = "Quorvex/2";
inline constexpr const char* kProductPurposeText =
    "Packet-Radio-Terminal für TNCs im WA8DED-Hostmode";

// The program's picture (resource 40), drawn in code: a beam antenna on its mast sending.
QPixmap ProgramPicture();

class ProductInfoDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 500;
  static constexpr int kContinue = 501;
  static constexpr int kPictureFrame = 505;
  static constexpr int kVersion = 506;
  static constexpr int kPicture = 40;

  explicit ProductInfoDialog(QWidget* parent = nullptr);

  QGroupBox* PictureFrame() const { return frame_; }
  QLabel* Picture() const { return picture_; }
  QLabel* Version() const { return version_; }
  QPushButton* ContinueButton() const { return continue_; }

 public slots:
  // Every command of the dialog, Escape included, ends it with 1.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Centres the picture on the upper frame, 4 pixels below its middle.
  void PlacePicture();

  QGroupBox* frame_;
  QLabel* picture_;
  QLabel* version_;
  QPushButton* continue_;
};

}  // namespace qvrx
