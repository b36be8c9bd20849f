// What the program relies on from a multi-line text control (session buffers, editor, dialog
// text areas). Text crosses this interface as code page 850 bytes, one byte per character, so
// every position counts characters; the Qt view decodes for display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/FontAttrs.h"
#include "platform/Charsets.h"
#include "platform/Cp850.h"

namespace qvrx {

class TextView {
 public:
  virtual ~TextView() = default;

  virtual int TextLimit() const = 0;
  virtual void SetTextLimit(int limit) = 0;
  virtual int Length() const = 0;

  // Insertion point (the cursor) and the selection: anchor and cursor, in characters.
  virtual int InsertionPoint() const = 0;
  virtual void SetInsertionPoint(int pos) = 0;  // clears the selection
  virtual void GetSelection(int& anchor, int& cursor) const = 0;
  virtual void SetSelection(int anchor, int cursor) = 0;
  virtual int FirstVisibleChar() const = 0;
  virtual void SetFirstVisibleChar(int pos) = 0;

  // Inserts at the insertion point (replacing a selection). Each byte is one position; a CR,
  // a LF or CR LF ends a line, the LF of CR LF showing nothing. Text beyond the limit is cut.
  virtual void Insert(std::string_view text) = 0;
  // Insert, the bytes shown as `charset` reads them; positions stay bytes. A view that shows
  // code page 850 only inserts them as they are.
  virtual void InsertAs(std::string_view text, Charset charset) {
    (void)charset;
    Insert(text);
  }
  virtual void SetText(std::string_view text) = 0;  // replaces everything; cursor at 0
  // One byte per position with LF line ends; the CR of a CR LF pair stays CR.
  virtual std::string Text() const = 0;
  // The selected text with CR LF line ends, as the control exports it.
  virtual std::string ExportSelection() const = 0;
  // The selected text as the view shows it, in UTF-8 with LF line ends (for the clipboard).
  // A view that shows code page 850 only gives the export read as code page 850.
  virtual std::string SelectionAsShown() const {
    std::string bytes = ExportSelection();
    std::erase(bytes, '\r');
    return Cp850ToUtf8(bytes);
  }

  virtual bool Changed() const = 0;
  virtual void SetChanged(bool changed) = 0;
  virtual bool ReadOnly() const = 0;
  virtual void SetReadOnly(bool readOnly) = 0;

  virtual void SetFont(const FontAttrs& font) = 0;
  virtual FontAttrs Font() const = 0;
  virtual void SetColors(std::int32_t textColor, std::int32_t backColor) = 0;
  virtual std::int32_t TextColor() const = 0;
  virtual std::int32_t BackColor() const = 0;
};

}  // namespace qvrx
