// The watch list of the QRV monitor as its dialog 646 edits it: five texts to look for in the
// monitor headers, whether each is active, and the two ways a heard call is signalled.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qvrx {

struct Settings;

inline constexpr int kQrvSlots = 5;
inline constexpr int kQrvCallMax = 28;  // characters a watch text keeps
inline constexpr const char* kQrvTitlePrefix = "QRV-Monitor: ";

struct QrvChoice {
  std::array<std::string, kQrvSlots> Call;  // UTF-8
  std::array<bool, kQrvSlots> Enabled{};
  bool ShowInTitle = false;
  bool Beep = false;
};

// A watch text may be activated only when it is longer than 4 characters (counted as
// characters, not bytes), so that a short fragment cannot match nearly every header.
bool QrvCallActivatable(const std::string& utf8Call);

QrvChoice ReadQrvChoice(const Settings& settings);
// Stores the choice under the settings lock (the worker reads the list on every monitor
// header); a slot whose text cannot be activated is stored inactive.
void StoreQrvChoice(Settings& settings, const QrvChoice& choice);

// The monitor window's title after a match of `utf8Call`.
inline std::string QrvMonitorTitle(const std::string& utf8Call) {
  return kQrvTitlePrefix + utf8Call;
}

}  // namespace qvrx
