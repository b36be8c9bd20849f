// The serial worker: the only code that talks to the TNC after start-up. It takes one request
// at a time from the TxFrame queue: a frame is written and its answer read at once; the
// link-control requests switch the TNC into host mode, resynchronise it or take it out of host
// mode. It keeps the link flags and tells the windows through LinkEvents.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/TxFrameQueue.h"
#include "hostlink/FrameReader.h"
#include "platform/Sleeper.h"

namespace qvrx {

class LinkEvents;
class Port;
class Tones;
struct LinkShared;

// Progress lines for the initialisation dialog (UM_INITPROGRESS).
inline constexpr int kLineTestHostMode = 1;  // "Auf Hostmode testen..."
inline constexpr int kLineSwitchCmd = 2;     // "Hostmode-Umschaltbefehl senden..."
inline constexpr int kLineResync = 3;        // "TNC resynchronisieren..."
inline constexpr int kLineSynced = 4;        // "TNC ist synchronisiert !"
inline constexpr int kLineAborted = 6;       // "Initialisierung abgebrochen."
inline constexpr int kLinePortReset = 7;     // "Schnittstelle zurücksetzen..."

// What the answer to the host-mode test frame shows.
enum class TncMode {
  kHost,      // a code 1 answer with the text 1
  kTerminal,  // the echo of the test frame's text, or the prompt of a command line
  kUnknown,   // nothing, or bytes that show neither
};
// Classifies the bytes read after the test frame.
TncMode ClassifyTestReply(std::string_view reply);

// The thread entry: serves the queue until LinkRunning drops, with V24Alive set meanwhile.
// A synchronisation in progress runs until it succeeds, the user aborts it or LinkRunning
// drops. The worker's fixed pauses go to `sleeper`.
void V24thread(LinkShared& state, Port& port, Tones& tones, LinkEvents& events,
               Sleeper& sleeper = RealSleeper());

// The worker's pieces, used by the thread entry and by tests.
class V24Worker {
 public:
  V24Worker(LinkShared& state, Port& port, Tones& tones, LinkEvents& events,
            Sleeper& sleeper = RealSleeper());

  void Run();
  // Acts on one request by its Kind; other kinds are ignored.
  void Serve(const TxFrame& request);

  // Kind 2: writes the frame and reads its answer, with up to MaxReadRetries attempts; an
  // unanswered frame while synchronised starts the lost-synchronisation handling. Dropped
  // while HostLinkUp is clear.
  void SendFrame(const TxFrame& frame);
  void ResyncTnc();              // kind 1
  void SwitchHostModeOn();       // kind 3
  void LeaveHostMode();          // kind 4
  void TestAndSwitchHostMode();  // kind 5

  // Sends the host-mode test frame; 1 when the TNC answered as a TNC in host mode does.
  int HostModeTest();
  // The same test, telling a TNC in terminal mode from one that did not answer. A TNC in
  // terminal mode is switched into host mode, never resynchronised, and is initialised as a
  // fresh one once it answers (ResyncOnly is cleared at the end of the synchronisation).
  TncMode HostModeProbe();
  // Feeds 0x01 bytes until the TNC completes an answer; 1 when it did. Stops after a reply that
  // is no host-mode answer (it does not end in a zero byte): a TNC in terminal mode echoes.
  int Resynchronise();
  // The last clear answer of a test came from a TNC in terminal mode.
  bool KnownTerminal() const { return knownTerminal_; }

  FrameReader& Reader() { return reader_; }

 private:
  // What the poll clock's plan reads of the worker's results; a change wakes the clock. An
  // idle poll answered with nothing leaves it as it was.
  struct ScheduleStamp {
    std::uint32_t rxBytes = 0;
    std::uint32_t readAttempts = 0;
    int flags = 0;
    std::uint32_t extWaiting = 0;  // channels the extended poll named
    bool operator==(const ScheduleStamp&) const = default;
  };
  ScheduleStamp Stamp() const;
  class PortSource : public ByteSource {
   public:
    PortSource(Port& port, const std::atomic<bool>& abort) : port_(port), abort_(abort) {}
    int ReadByte() override;
    void FlushInput() override;

   private:
    Port& port_;
    const std::atomic<bool>& abort_;
  };

  void LoseSync();
  void HostModeTestAndSwitchSteps();
  void FinishSync();
  void WaitForDialog();
  void SendSwitchCommand();
  // A test and, when it shows terminal mode, the switch and a second test.
  void ProbeAndSwitch();
  void StartSync();
  void ResetPort();
  void ResetPortWithPauses();
  bool Synced() const;
  // InitAbort is raised or LinkRunning has dropped: every waiting and searching loop ends.
  bool Aborted() const;
  void Pause(int ms);
  // A pause that ends early when the initialisation is aborted.
  void PauseUnlessAborted(int ms);

  LinkShared& state_;
  Port& port_;
  Tones& tones_;
  LinkEvents& events_;
  Sleeper& sleeper_;
  PortSource source_;
  FrameReader reader_;
  bool knownTerminal_ = false;
  bool switchedFromTerminal_ = false;  // in this synchronisation
};

}  // namespace qvrx
