// cmd::kSetMyCall "~MYCALL setzen": asks for the station's callsign, keeps it in the settings and
// tells the TNC.
#pragma once

#include <cstddef>
#include <string>

namespace qvrx {

class Prompts;
class TncInit;
struct ProgramState;

inline constexpr std::size_t kMyCallMinChars = 4;
inline constexpr std::size_t kMyCallMaxChars = 12;

// The line input "MYCALL eingeben", started with the current MyCall. An entry of at least
// four characters is stored (its first twelve) and sent as "I <call>" on channel 0; a shorter
// one gets the "Ach nee" box and changes nothing, as does cancelling.
// Returns 1 when a new callsign was set.
int SetMyCall(ProgramState& state, Prompts& prompts, TncInit& tnc);

// Characters (not bytes) of a UTF-8 text, and its first `count` characters.
std::size_t Utf8Length(const std::string& text);
std::string Utf8Prefix(const std::string& text, std::size_t count);

}  // namespace qvrx
