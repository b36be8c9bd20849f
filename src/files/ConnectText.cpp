/*
 * Collects pieces from TextFileReader until the limit; one further successful read proves there is
 * more and brings the cut note.
 */
#include "files/ConnectText.h"

#include "files/TextFile.h"

namespace qvrx {

std::optional<std::string> ReadConnectTextPreview(const std::string& name) {
  TextFileReader file(name);
  if (!file.IsOpen()) return std::nullopt;
  std::string text;
  std::string line;
  int lines = 0;
  while (file.ReadLine(line, kConnectTextLineBuffer)) {
    if (lines == kConnectTextPreviewLines) {
      // A last piece cut at 129 characters has no LF.
      if (!text.empty() && text.back() != '\n') text += '\n';
      text += kConnectTextCutNote;
      break;
    }
    text += line;
    ++lines;
  }
  return text;
}

}  // namespace qvrx
