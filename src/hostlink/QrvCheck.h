// The QRV monitor's test of a monitor header: which of the five watched calls it contains.
#pragma once

#include <string_view>

namespace qvrx {

class LinkEvents;
class Tones;
struct Settings;

// For the watch entries 1 to 5 in order: an entry whose QrvEnabled is set and whose QrvCall
// occurs anywhere in `header` (letters compared without regard to case; an empty call occurs
// in every header) is signalled: with QrvShowInTitle the control window is told the entry
// number (UM_QRVMATCH), with QrvBeep the QRV beep sounds (1200 Hz, then 2400 Hz, 40 ms each).
// `header` is code page 850 as the TNC sent it; the calls are taken from the settings (UTF-8)
// and compared in code page 850.
void QrvCheck(const Settings& settings, std::string_view header, LinkEvents& events, Tones& tones);

}  // namespace qvrx
