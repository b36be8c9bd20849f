// Fonts of the multi-line text controls: giving a control a font, copying one control's font to
// another, the font dialog "Textfont wählen" and the screen's cell size of an outline font.
// Every control keeps its font as an attribute record (TextView::Font), which the settings
// writer reads back.
#pragma once

#include <QColor>
#include <cstdint>

#include "core/FontAttrs.h"

class QWidget;

namespace qvrx {

struct Settings;
class TextView;
struct SessionState;

inline constexpr const char* kFontDialogTitle = "Textfont wählen";

// Gives `control` the font `font`.
void SetFont(TextView& control, const FontAttrs& font);
// Gives `to` the font of `from`.
void CopyFont(const TextView& from, TextView& to);

// The cell height and width of an outline font at `pointSize` (16.16 fixed point) on the
// screen, from its font resolution.
void PointSizeToCell(std::int32_t pointSize, FontAttrs& font);

// The font dialog for `control`, owned by `owner`, its sample in `textColour` on `backColour`.
// It starts at `pointSize` (16.16; 0: the control's own size), the size confirmed last
// (SessionState::FontPointSize). On confirmation the control gets the chosen font,
// `pointSize` the chosen size, and true comes back; cancelled, nothing changes.
bool ChooseFont(TextView& control, QWidget* owner, const QColor& textColour,
                const QColor& backColour, std::int32_t& pointSize);

// The font dialog for `control`, its sample in the colours of the control's text and
// background. For a caller that keeps FontDlgOpen itself.
bool ChooseTextFont(TextView& control, QWidget* owner, std::int32_t& pointSize);

// A "~Textfont" command: unless a font dialog is open (FontDlgOpen), ChooseTextFont with
// FontDlgOpen set meanwhile, starting at the session's FontPointSize.
void TextFontCommand(SessionState& session, TextView& control, QWidget* owner);

// Dialog 529 of "MLE-Standard~font": the font dialog for a text field in DialogFont; a confirmed
// font becomes the new DialogFont (the command sets FontDlgOpen around it).
void StandardFontDlg(Settings& settings, std::int32_t& pointSize, QWidget* owner);

}  // namespace qvrx
