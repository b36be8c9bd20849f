/*
 * Each sound is a fixed run of Beep calls on the player passed in, so the call order is the tune;
 * nothing is kept between calls.
 */
#include "core/Sounds.h"

#include "platform/Tones.h"

namespace qvrx {

void PlayBell(Tones& tones, int durationMs) {
  if (durationMs > 0) tones.Beep(1000, durationMs);
}

void PlayClick(Tones& tones) { tones.Beep(50, 10); }

void PlayPopupBeep(Tones& tones) {
  tones.Beep(2000, 60);
  tones.Beep(2100, 60);
}

void PlayConnectBell(Tones& tones) {
  // Three low-high pairs: 3 * (30 + 30) = 180 ms of tone.
  for (int i = 0; i < 3; ++i) {
    tones.Beep(500, 30);
    tones.Beep(1000, 30);
  }
}

void PlayQrvBeep(Tones& tones) {
  tones.Beep(1200, 40);
  tones.Beep(2400, 40);
}

void PlayRing(Tones& tones) {
  for (int i = 0; i < 3; ++i) {
    tones.Beep(2000, 80);
    tones.Beep(1600, 80);
  }
}

void PlaySyncLost(Tones& tones) {
  tones.Beep(400, 50);
  tones.Beep(200, 50);
}

void PlayInitDone(Tones& tones) {
  for (int hz : {400, 800, 1200, 1600}) tones.Beep(hz, 50);
}

}  // namespace qvrx
