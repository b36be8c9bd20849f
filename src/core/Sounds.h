// The program's sounds: short tone sequences, each tone played to its end before the next.
// They go to the tone player and return at once, so no window waits for them.
#pragma once

namespace qvrx {

class Tones;

// 1000 Hz for `durationMs`: a received Ctrl-G, the bells dialog's test. 0 or less is silent.
void PlayBell(Tones& tones, int durationMs);
// 50 Hz for 10 ms: text fetched for a channel.
void PlayClick(Tones& tones);
// 2000 Hz, then 2100 Hz, 60 ms each: a hidden channel window pops up for new text.
void PlayPopupBeep(Tones& tones);
// 500 Hz and 1000 Hz, 30 ms each, three times: a connect or disconnect message.
void PlayConnectBell(Tones& tones);
// 1200 Hz, then 2400 Hz, 40 ms each: a watched call was heard in the monitor.
void PlayQrvBeep(Tones& tones);
// 2000 Hz and 1600 Hz, 80 ms each, three times: the remote command //RI.
void PlayRing(Tones& tones);
// 400 Hz, then 200 Hz, 50 ms each: the TNC's host-mode synchronisation was lost.
void PlaySyncLost(Tones& tones);
// 400, 800, 1200 and 1600 Hz, 50 ms each: the TNC initialisation finished.
void PlayInitDone(Tones& tones);

}  // namespace qvrx
