#include "hostlink/QrvCheck.h"

#include <array>
#include <mutex>
#include <string>

#include "core/FileHelpers.h"
#include "core/Settings.h"
#include "core/Sounds.h"
#include "hostlink/LinkEvents.h"
#include "platform/Cp850.h"

namespace qvrx {

void QrvCheck(const Settings& settings, std::string_view header, LinkEvents& events, Tones& tones) {
  // The watch list is compared under the settings lock, since the QRV monitor dialog may
  // store a new one meanwhile; the signals go out after it is released.
  std::array<bool, 5> matched{};
  bool title = false, beep = false;
  {
    std::lock_guard lock(settings.LineLock.Mutex());
    title = settings.QrvShowInTitle != 0;
    beep = settings.QrvBeep != 0;
    for (std::size_t slot = 0; slot < matched.size(); ++slot) {
      if (settings.QrvEnabled[slot] == 0) continue;
      matched[slot] = FindNoCase(header, Utf8ToCp850(settings.QrvCall[slot])).has_value();
    }
  }
  for (std::size_t slot = 0; slot < matched.size(); ++slot) {
    if (!matched[slot]) continue;
    if (title) events.QrvMatch(static_cast<int>(slot) + 1);
    if (beep) PlayQrvBeep(tones);
  }
}

}  // namespace qvrx
