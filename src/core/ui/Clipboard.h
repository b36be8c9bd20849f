// The system clipboard in text format for the multi-line text controls. The controls hold
// code page 850; the clipboard holds Unicode text with LF line ends.
#pragma once

#include <QClipboard>

namespace qvrx {

class Prompts;
class TextView;

inline constexpr const char* kBlockCopiedTitle = "Information";
inline constexpr const char* kBlockCopiedText =
    "Der markierte Textabschnitt wurde ins Clipboard kopiert.";
inline constexpr const char* kBlockSizeText = "Blockgröße: %lu Bytes";
inline constexpr const char* kNoBlockTitle = "Fehler beim Exportieren ins Clipboard";
inline constexpr const char* kNoBlockText =
    "Sorry - es ist kein Text markiert, der ins Clipboard kopiert werden könnte.\n\n";
inline constexpr const char* kNoClipboardTextTitle = "Böses Faul";
inline constexpr const char* kNoClipboardText =
    "In der Zwischenablage befindet sich momentan kein Text, der in den Editorbuffer eingefügt "
    "werden kann.\n\n";

// The number of characters of the text in the clipboard; 0 when it holds no text.
int ClipboardTextLength();

// Copies the control's selection to the clipboard and reports the block size in the
// information dialog; without a selection it says so and leaves the clipboard as it is.
// True when something was copied.
bool BlockToClipboard(TextView& control, Prompts& prompts);
// The same copy without the report; true when something was copied. With `mode` Selection it
// goes to the X11 primary selection, where the system has one.
bool CopySelectionToClipboard(const TextView& control,
                              QClipboard::Mode mode = QClipboard::Clipboard);

// Inserts the clipboard's text into the control at the insertion point, replacing a
// selection; with no text in the clipboard it says so and the control stays as it is.
// True when text was inserted.
bool PasteFromClipboard(TextView& control, Prompts& prompts);

}  // namespace qvrx
