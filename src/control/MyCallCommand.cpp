/*
 * Takes a callsign from a prompt into the settings and on to the TNC, measuring it by UTF-8 lead
 * bytes so that an umlaut counts once.
 */
#include "control/MyCallCommand.h"

#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "hostlink/TncInit.h"

namespace qvrx {

namespace {
bool Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

std::size_t Utf8Length(const std::string& text) {
  std::size_t n = 0;
  for (char b : text)
    if (!Continuation(b)) ++n;
  return n;
}

std::string Utf8Prefix(const std::string& text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Cutting only at a lead byte never splits a character: "Äb" with count 1 is cut at i = 2.
    if (!Continuation(text[i]) && chars++ == count) return text.substr(0, i);
  }
  return text;
}

int SetMyCall(ProgramState& state, Prompts& prompts, TncInit& tnc) {
  // A copy, so cancelling or a short entry leaves the stored call untouched.
  std::string entry = state.settings.MyCall;
  if (!prompts.LineInput("MYCALL eingeben", entry)) return 0;
  if (Utf8Length(entry) < kMyCallMinChars) {
    ShowError(prompts, "Ach nee",
              "Das eingegebene Rufzeichen ist ungültig und wurde daher nicht gesetzt.");
    return 0;
  }
  state.settings.MyCall = Utf8Prefix(entry, kMyCallMaxChars);
  tnc.SetTncCallsign(state.settings.MyCall);
  return 1;
}

}  // namespace qvrx
