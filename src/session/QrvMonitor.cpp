/*
 * Copies the watch list between the settings and the dialog's QrvChoice, holding the settings'
 * line lock for the whole copy so that texts and flags stay consistent. Storing also enforces the
 * length limits, which are counted in UTF-8 characters.
 */
#include "session/QrvMonitor.h"

#include <mutex>

#include "core/Settings.h"

namespace qvrx {

namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t Utf8Length(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char byte : text) n += (byte & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The first `max` characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& text, std::size_t max) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only lead bytes advance the count. With max 28, the 29th lead byte finds chars at 28 and the
    // cut falls before it, so no character is split.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == max)
      return text.substr(0, i);
  }
  return text;
}

}  // namespace

bool QrvCallActivatable(const std::string& utf8Call) { return Utf8Length(utf8Call) > 4; }

QrvChoice ReadQrvChoice(const Settings& settings) {
  std::lock_guard lock(settings.LineLock.Mutex());
  QrvChoice choice;
  for (int slot = 0; slot < kQrvSlots; ++slot) {
    choice.Call[slot] = settings.QrvCall[slot];
    choice.Enabled[slot] = settings.QrvEnabled[slot] != 0;
  }
  choice.ShowInTitle = settings.QrvShowInTitle != 0;
  choice.Beep = settings.QrvBeep != 0;
  return choice;
}

void StoreQrvChoice(Settings& settings, const QrvChoice& choice) {
  std::lock_guard lock(settings.LineLock.Mutex());
  for (int slot = 0; slot < kQrvSlots; ++slot) {
    settings.QrvCall[slot] = Utf8Prefix(choice.Call[slot], kQrvCallMax);
    // Tests the shortened text just stored, so flag and text always agree.
    settings.QrvEnabled[slot] =
        choice.Enabled[slot] && QrvCallActivatable(settings.QrvCall[slot]) ? 1 : 0;
  }
  settings.QrvShowInTitle = choice.ShowInTitle ? 1 : 0;
  settings.QrvBeep = choice.Beep ? 1 : 0;
}

}  // namespace qvrx
