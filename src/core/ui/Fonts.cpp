/*
 * Runs the font dialog for text controls and converts between Qt fonts and the attribute records
 * the controls keep. The menu command, the dialog for a control's own colours and the standard
 * font dialog all end in ChooseFont. It builds a starting font from the control's record, and on
 * acceptance turns the choice back into a record and gives it to the control. The point size
 * travels beside the record as a 16.16 number that the caller owns, so the next dialog can start
 * at the size confirmed last.
 */
#include "core/ui/Fonts.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <memory>

#include "core/Fonts.h"
#include "core/SessionState.h"
#include "core/Settings.h"
#include "core/TextView.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// Sets and clears FontDlgOpen around a font dialog.
class FontDialogOpen {
 public:
  // The destructor clears the flag on every way out of the scope. Copying is deleted because a
  // copy's end would clear it while the dialog is still open.
  explicit FontDialogOpen(DialogFlags& d) : d_(d) { d_.FontDlgOpen = true; }
  ~FontDialogOpen() { d_.FontDlgOpen = false; }
  FontDialogOpen(const FontDialogOpen&) = delete;
  FontDialogOpen& operator=(const FontDialogOpen&) = delete;

 private:
  DialogFlags& d_;
};

// The dialog's sample shows the control's colours.
void ColourSample(QFontDialog& dialog, const QColor& text, const QColor& back) {
  // Searches Qt's own dialog widgets for line edits inside group boxes, so it has an effect only
  // when Qt builds the dialog itself; without a match nothing is coloured.
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
    for (QLineEdit* sample : box->findChildren<QLineEdit*>()) {
      QPalette pal = sample->palette();
      pal.setColor(QPalette::Text, text);
      pal.setColor(QPalette::Base, back);
      sample->setPalette(pal);
    }
  }
}

}  // namespace

void SetFont(TextView& control, const FontAttrs& font) { control.SetFont(font); }

void CopyFont(const TextView& from, TextView& to) { to.SetFont(from.Font()); }

void PointSizeToCell(std::int32_t pointSize, FontAttrs& font) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpiX = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
  const int dpiY = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
  CellFromPointSize(pointSize, dpiX, dpiY, font);
}

bool ChooseFont(TextView& control, QWidget* owner, const QColor& textColour,
                const QColor& backColour, std::int32_t& pointSize) {
  const FontAttrs current = control.Font();
  // The dialog lists real families and point sizes: the face this system uses for the record
  // (a fallback for a face it lacks) at the size last confirmed, or at the record's own size.
  const QFont shown = FontFromAttrs(current);
  const QFontInfo info(shown);
  QFont initial = shown;
  initial.setFamily(info.family());
  initial.setStyleName(info.styleName());
  // 16.16 fixed point: 786432 / 65536 gives 12 points. Zero or a negative size falls back to the
  // size of the font in use.
  initial.setPointSizeF(pointSize > 0 ? pointSize / 65536.0 : info.pointSizeF());

  QFontDialog dialog(initial, owner);
  // ColourSample needs the dialog's child widgets, which a native dialog would not offer.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QString::fromUtf8(kFontDialogTitle));
  KeepTitleVisible(&dialog);
  ColourSample(dialog, textColour, backColour);
  if (dialog.exec() != QDialog::Accepted) return false;

  const QFont chosen = dialog.selectedFont();
  // The reverse conversion: 10.5 points become 688128. Qt reports -1 for a font sized in pixels,
  // hence the test for a positive size before the cell is computed.
  pointSize = static_cast<std::int32_t>(std::lround(chosen.pointSizeF() * 65536.0));
  FontAttrs record = AttrsFromFont(chosen, current);
  if (IsOutlineFont(record) && pointSize > 0) PointSizeToCell(pointSize, record);
  SetFont(control, record);
  return true;
}

bool ChooseTextFont(TextView& control, QWidget* owner, std::int32_t& pointSize) {
  return ChooseFont(control, owner, ColorForIndex(control.TextColor(), false, Qt::black),
                    ColorForIndex(control.BackColor(), true, Qt::white), pointSize);
}

void TextFontCommand(SessionState& session, TextView& control, QWidget* owner) {
  // This test must come before the guard: a second guard would clear the flag at its end while the
  // first dialog is still open.
  if (session.Dialogs.FontDlgOpen) return;
  FontDialogOpen open(session.Dialogs);
  ChooseTextFont(control, owner, session.FontPointSize);
}

void StandardFontDlg(Settings& settings, std::int32_t& pointSize, QWidget* owner) {
  // Dialog 529 only holds the text field 588 that carries the font; the user sees the font
  // dialog alone.
  const std::unique_ptr<QtTextView> field = QtTextView::Create();
  SetControlId(field->Edit(), 588);
  SetFont(*field, settings.DialogFont);
  ChooseFont(*field, owner, Qt::black, Qt::white, pointSize);
  // Needs no look at the result: after a cancel the field still carries the font set above, so the
  // setting keeps its value.
  settings.DialogFont = field->Font();
}

}  // namespace qvrx
