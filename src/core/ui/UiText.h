// Small conversions at the edge between the program's own records and Qt: menu and dialog
// texts, colour indexes, font attribute records and code page 850 text.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FontAttrs.h"

namespace qvrx {

// A menu or dialog text in the resource notation: "~" marks the mnemonic letter (Qt's "&"),
// a literal "&" is doubled, "\t" separates the accelerator text and is kept, and character
// 0x10 is the right-pointing triangle.
QString MenuText(const char* utf8);
inline QString MenuText(const std::string& utf8) { return MenuText(utf8.c_str()); }

// The colour of a stored colour index. Index -3 (default), 7 (neutral) and any unknown index
// give `widgetDefault`; 0 is the window background, white.
QColor ColorForIndex(std::int32_t index, bool background, QColor widgetDefault);

// The Qt font for a stored attribute record: its face when this system has it, otherwise a
// fixed-pitch face. An outline font's record gives its size in pixels, at which it comes back;
// any other record a cell height, into which a line of the font fits.
QFont FontFromAttrs(const FontAttrs& attrs);
// A new record for a font the user picked: face, size (in pixels for a scalable font, the line
// height for a bitmap font) and average width in pixels, the style bits and the outline
// (scalable) bit. The fields this program does not use to choose a font are taken over from
// `previous`.
FontAttrs AttrsFromFont(const QFont& font, const FontAttrs& previous);

// Code page 850 bytes <-> Qt text, one byte per UTF-16 unit, so positions stay the same on
// both sides. A character code page 850 lacks becomes "?"; paragraph and line separators
// become line feeds.
QString FromCp850(std::string_view cp850);
std::string ToCp850(const QString& text);

// Dialog controls keep their resource ids, so callers and tests can address them by number.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // 0 when it has none
// The first child of `dialog` with the given id and type, or nullptr.
template <class T>
T* FindControl(const QWidget* dialog, int id) {
  for (T* w : dialog->findChildren<T*>())
    if (ControlId(w) == id) return w;
  return nullptr;
}

}  // namespace qvrx
