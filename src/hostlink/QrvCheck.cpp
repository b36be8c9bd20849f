#include "hostlink/QrvCheck.h"

#include <string>

#include "core/FileHelpers.h"
#include "core/Settings.h"
#include "hostlink/LinkEvents.h"
#include "platform/Cp850.h"
#include "platform/Tones.h"

namespace qvrx {

void QrvCheck(const Settings& settings, std::string_view header, LinkEvents& events, Tones& tones) {
  for (std::size_t slot = 0; slot < settings.QrvCall.size(); ++slot) {
    if (slot >= settings.QrvEnabled.size() || settings.QrvEnabled[slot] == 0) continue;
    const std::string call = Utf8ToCp850(settings.QrvCall[slot]);
    if (!FindNoCase(header, call)) continue;
    if (settings.QrvShowInTitle != 0) events.QrvMatch(static_cast<int>(slot) + 1);
    if (settings.QrvBeep != 0) {
      tones.Beep(1200, 40);
      tones.Beep(2400, 40);
    }
  }
}

}  // namespace qvrx
