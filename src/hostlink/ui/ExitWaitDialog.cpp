/*
 * Shows a waiting text and polls HostModeLeft from a timer, so the event loop keeps running
 * meanwhile.
 */
#include "hostlink/ui/ExitWaitDialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/LinkShared.h"
#include "core/Texts.h"
#include "core/ui/TitleWidth.h"

namespace qvrx {

ExitWaitDialog::ExitWaitDialog(LinkShared& state, QWidget* parent)
    : QDialog(parent), state_(state) {
  setObjectName("ExitWaitDialog");
  setWindowTitle(QString::fromUtf8(kInformationTitle));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(QStringLiteral("  Bitte warten - TNC wird zurückgesetzt...  "), this);
  text_->setAlignment(Qt::AlignCenter);
  layout->addWidget(text_);
  connect(&timer_, &QTimer::timeout, this, &ExitWaitDialog::Tick);
  timer_.start(kTickMs);
}

void ExitWaitDialog::Tick() {
  ++ticks_;
  // The count is raised before this test: the tenth tick still waits, the eleventh closes. A flag
  // already set is noticed only at the first tick.
  if (ticks_ > kMaxTicks || state_.HostModeLeft) {
    timer_.stop();
    accept();
  }
}

}  // namespace qvrx
