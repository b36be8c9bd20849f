// The connect text: a text file sent to every station that connects to us. Its name and switch
// are the settings ConnectTextFile and ConnectTextActive; dialog 710 shows a preview of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qvrx {

inline constexpr std::size_t kConnectTextLineBuffer = 130;  // preview lines of up to 129
inline constexpr int kConnectTextPreviewLines = 100;
inline constexpr const char* kConnectTextCutNote =
    "***** Abgeschnitten nach 100 Zeilen von Quorvex/2 *****";
inline constexpr const char* kConnectTextTitle = "Connecttext wählen";  // file dialog (UTF-8)

// The preview of the file (code page 850, LF line ends): its first 100 lines and, when the file
// holds more, the cut note as one more line. A line longer than 129 characters is read in pieces
// of 129 that count as lines of their own; shown one after the other they make the whole line.
// Nothing when the file cannot be opened.
std::optional<std::string> ReadConnectTextPreview(const std::string& name);

}  // namespace qvrx
