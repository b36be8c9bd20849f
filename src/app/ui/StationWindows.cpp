/*
 * Passes on what the poll clock, the link status, the remote commands and the fetch want done to
 * the station part that does it. Titles and status texts arrive in code page 850 and are converted
 * just before Qt shows them. Work that could hold up the tick is queued through Post.
 */
#include "app/ui/StationWindows.h"

#include <QMetaObject>

#include "app/ui/QtWindowSystem.h"
#include "app/ui/Station.h"
#include "core/Sounds.h"
#include "core/ui/UiText.h"
#include "files/Logbook.h"
#include "files/ui/EditorWindow.h"
#include "hostlink/HostLink.h"

namespace qvrx {

// Only the station's state and prompts are used here, since both are built before this object. The
// commands object comes later, so the hook gets a function that reaches it through Post only when
// there is work.
StationWindows::StationWindows(Station& station)
    : DefaultFetchTaps(station.state),
      s_(station),
      logbook_(LogConnectHook(station.state, station.prompts,
                              [this](std::function<void()> work) { Post(std::move(work)); })) {}

void StationWindows::FetchText(int channel) {
  if (ChannelWindow* w = s_.host.ChannelWin(channel)) w->FetchText();
}

void StationWindows::RedrawStatus() { s_.host.RedrawStatus(); }

void StationWindows::SetTitle(int channel, const std::string& title) {
  if (QWidget* w = s_.host.Frame(channel)) w->setWindowTitle(FromCp850(title));
}

// Each connect-status message goes to the logbook and to the ADIF logbook's links.
void StationWindows::LogConnect(int channel, const std::string& statusText) {
  logbook_(channel, statusText);
  // The own call and the QRG text are read anew for each message, so a change applies from the
  // next one on.
  s_.adif.ConnectStatus(channel, statusText, s_.state.settings.MyCall, s_.state.QrgText.Get());
}

void StationWindows::LabelSessionButtons() { s_.host.LabelSessionButtons(); }

void StationWindows::RefreshEditorTitle() {
  if (EditorWindow* e = s_.host.Editor()) e->TitleRefresh();
}

void StationWindows::AsciiSendStep(int channel) { s_.commands.Ascii().PacingStep(channel); }

void StationWindows::AbortAsciiSend(int channel) { s_.commands.Ascii().AbortAsciiSend(channel); }

// Boxes opened from the tick come after it, so that polling goes on meanwhile.
void StationWindows::Post(std::function<void()> work) {
  // The commands object is the context: work still waiting when it is destroyed is dropped.
  QMetaObject::invokeMethod(&s_.commands, std::move(work), Qt::QueuedConnection);
}

void StationWindows::ShowStatus(int channel, const std::string& text) {
  if (ChannelWindow* w = s_.host.ChannelWin(channel)) w->SetStatusLine(FromCp850(text));
}

// A station connected to us: the connect text goes out as a quiet ASCII send.
void StationWindows::StartConnectText(int channel) {
  // The 1 makes the send quiet, so PacingStep shows no box at its end.
  s_.commands.Ascii().StartAsciiSend(s_.state.settings.ConnectTextFile, channel, 1);
}

void StationWindows::DetachStatusLines() {
  // Channel 0, the QRV monitor, is left out.
  for (int ch = 1; ch <= 4; ++ch) {
    if (ChannelWindow* w = s_.host.ChannelWin(ch)) {
      w->ShowStatusLine(false);
      // The line must be hidden first, so that the new layout gives its space to the other parts.
      RelayoutFrame(w);
    }
  }
}

void StationWindows::SendHostData(int channel, std::string_view text, int echo) {
  // A HostLink is made for this one call, working on the station's shared state.
  HostLink(s_.state, s_.tones_).SendHostData(channel, text, echo);
}

void StationWindows::SendHostCmd(int channel, std::string_view command, int echo) {
  HostLink(s_.state, s_.tones_).SendHostCmd(channel, command, echo);
}

int StationWindows::StartAsciiSend(const std::string& name, int channel, int quiet) {
  // Returns 1 when the send has started and 0 when the channel or the file is not usable.
  return s_.commands.Ascii().StartAsciiSend(name, channel, quiet);
}

void StationWindows::Ring() { PlayRing(s_.tones_); }

void StationWindows::RemoteCommand(int channel, std::string_view line) {
  s_.remote.RemoteCommand(channel, line);
}

void StationWindows::AfterDrain(int channel) { s_.remote.RunQueued(channel); }

}  // namespace qvrx
