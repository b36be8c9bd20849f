/*
 * Runs a small event queue: progress lines and the close command enter pending_ through Post, and
 * Pump hands them singly to Handle, which writes the line's text. A synced or aborted line sets
 * busy_ and starts the TncInit steps, which report back through the InitSteps methods. While busy_
 * is set, events only queue up; Done clears it and posts the close.
 */
#include "hostlink/ui/InitDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/DialogText.h"
#include "core/LinkShared.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "hostlink/TncInit.h"

namespace qvrx {

InitDialog::InitDialog(LinkShared& state, TncInit& init, QWidget* owner)
    : QDialog(owner), state_(state), init_(init) {
  setObjectName("InitDialog");
  setWindowTitle(state_.ResyncOnly ? QStringLiteral("TNC resynchronisieren")
                                   : QStringLiteral("TNC initialisieren"));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);

  auto* edit = new QPlainTextEdit(this);
  SetControlId(edit, kTextArea);
  edit->setReadOnly(true);
  edit->setFrameShape(QFrame::StyledPanel);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setMinimumSize(360, 200);
  text_ = std::make_unique<QtTextView>(edit);
  text_->SetFont(state_.settings.DialogFont);
  layout->addWidget(edit, 1);

  auto* row = new QHBoxLayout;
  background_ = new QPushButton(MenuText("~Weiter im Hintergrund"), this);
  SetControlId(background_, kBackground);
  abort_ = new QPushButton(MenuText("Init ~abbrechen"), this);
  SetControlId(abort_, kAbort);
  row->addWidget(background_);
  row->addStretch(1);
  row->addWidget(abort_);
  layout->addLayout(row);

  connect(background_, &QPushButton::clicked, this, [this] { Post(kCloseEvent); });
  connect(abort_, &QPushButton::clicked, this, [this] { Abort(); });
}

// Defined here because the header only declares QtTextView, and unique_ptr needs the complete type
// to delete it.
InitDialog::~InitDialog() = default;

void InitDialog::paintEvent(QPaintEvent* event) {
  // Raised by painting and not by the constructor, so the flag tells that the window is really on
  // the screen; Handle clears it on closing.
  state_.InitDlgReady = true;
  QDialog::paintEvent(event);
}

void InitDialog::reject() { Post(kCloseEvent); }

void InitDialog::Abort() {
  state_.InitAbort = true;
  abort_->setEnabled(false);
}

void InitDialog::ShowProgress(int line) {
  if (line > 0) Post(line);
}

void InitDialog::Post(int event) {
  if (closed_) return;
  pending_.push_back(event);
  Pump();
}

void InitDialog::Pump() {
  while (!busy_ && !closed_ && !pending_.empty()) {
    const int event = pending_.front();
    pending_.pop_front();
    Handle(event);
  }
}

void InitDialog::Handle(int event) {
  if (event == kCloseEvent) {
    state_.InitDlgReady = false;
    closed_ = true;
    pending_.clear();
    QDialog::done(kBackground);
    return;
  }
  AppendToDialogText(*text_, ProgressLineText(event));
  if (event != kProgressSynced && event != kProgressAborted) return;
  // The worker found a fresh TNC: this resynchronisation initialises it.
  if (event == kProgressSynced && !state_.ResyncOnly)
    setWindowTitle(QStringLiteral("TNC initialisieren"));

  // Set first: a message box inside the steps lets further events in, and they must wait.
  busy_ = true;
  if (event == kProgressSynced) {
    init_.RunSyncedSteps(*this);
  } else {
    init_.RunAbortedSteps(*this);
  }
}

void InitDialog::Append(std::string_view text) { AppendToDialogText(*text_, text); }

void InitDialog::Wait(int ms, std::function<void()> next) {
  // The dialog is the timer's context object, so a pending step is dropped if the dialog is
  // destroyed first.
  QTimer::singleShot(ms, this, std::move(next));
}

void InitDialog::SetControlTitle(const std::string& title) {
  if (QWidget* owner = parentWidget())
    owner->window()->setWindowTitle(QString::fromStdString(title));
}

void InitDialog::Done() {
  busy_ = false;
  // The close goes behind the events that came during the steps, so their lines are still written
  // first.
  Post(kCloseEvent);
}

}  // namespace qvrx
