/*
 * Builds the title and two lines of each notice as plain values, which ShowInformation hands to
 * the prompts; building a record opens no dialog, so a caller can fill it before the data it
 * reports is reset.
 */
#include "session/InfoTexts.h"

#include "core/Prompts.h"
#include "platform/Cp850.h"

namespace qvrx {

InfoText LogfileClosedInfo(const std::string& logName, int channel, std::int64_t bytes) {
  return {logName,
          "Das Logfile für Session " + std::to_string(channel) + " wurde erfolgreich angelegt.",
          "Es wurden " + std::to_string(bytes) + " Bytes gespeichert."};
}

// The status text is converted because InfoText holds UTF-8; the second line stays empty, as there
// is no count to report.
InfoText PassiveConnectInfo(std::string_view connectStatusText) {
  return {"Passiver Verbindungsaufbau", Cp850ToUtf8(connectStatusText), ""};
}

InfoText AsciiSendEndedInfo(const std::string& sendName, bool aborted, std::int64_t bytes,
                            int channel) {
  return {
      sendName,
      std::string("Der ASCII-Filetransfer wurde ") + (aborted ? "abgebrochen" : "beendet") + ".",
      "Es wurden " + std::to_string(bytes) + " Bytes an Kanal " + std::to_string(channel) +
          " verschickt."};
}

InfoText InterfaceResetInfo() {
  return {"Schnittstellen-Reset",
          "Information:", "Die serielle Schnittstelle wurde zurückgesetzt."};
}

void ShowInformation(Prompts& prompts, const InfoText& info) {
  prompts.Information(info.title, info.firstLine, info.secondLine);
}

}  // namespace qvrx
