/*
 * Turns the state of one channel into the finished texts of its information dialog.
 * ReadChannelInfo only reads the channel and fills a fresh ChannelInfo; a group with nothing
 * running gets a bracketed line and no title.
 */
#include "session/ChannelInfo.h"

#include "core/PollState.h"
#include "core/ProgramState.h"
#include "platform/Cp850.h"

namespace qvrx {

std::string ChannelInfoTitle(int channel) {
  return "Session-Info für Kanal " + std::to_string(channel);
}

std::string PollStateName(PollLevel pollState) {
  // A null word means the state has no name; its number is shown instead.
  const char* word = PollStateWord(pollState);
  return word ? word : std::to_string(static_cast<int>(pollState));
}

std::string SendGroupTitle(long long sent, long long size) {
  return "ASCII-Sendfile (" + std::to_string(sent) + " von " + std::to_string(size) + " Bytes)";
}

ChannelInfo ReadChannelInfo(const ProgramState& state, int channel) {
  const ChannelState& c = state.channels[channel];
  ChannelInfo info;
  // The link group needs both a channel other than 0 and a nonzero poll interval.
  info.LinkGroupEnabled = channel != 0 && state.settings.LinkPollInterval != 0;
  info.LinkStatus = Cp850ToUtf8(c.LinkStatusText.Get());
  info.PollState = PollStateName(c.PollState.load());
  // The cast keeps the shown length within 0 to 65535.
  info.RxFrame = std::to_string(static_cast<unsigned short>(c.RxFrameLen.load())) + " Bytes";

  if (c.LogActive) {
    info.LogLine = c.LogName;
    info.LogTitle = "Logfile (derzeit: " + std::to_string(c.LogBytes) + " Bytes)";
  } else {
    info.LogLine = "[Logging inaktiv]";
  }

  // A 7plus capture takes precedence when both capture flags are set.
  if (c.SevenPlusActive) {
    info.CaptureLine = "7plus-Speicherung: Datei Nr. " + std::to_string(c.SevenPlusPart) + " von " +
                       std::to_string(c.SevenPlusParts);
  } else if (c.GoTextActive) {
    info.CaptureLine = "GoText-Speicherung läuft.";
  } else {
    info.CaptureLine = "[derzeit kein GoText / 7plus]";
  }

  if (c.SendActive) {
    info.SendLine = c.SendName;
    info.SendTitle = SendGroupTitle(c.SentBytes, c.SendSize);
  } else {
    info.SendLine = "[Versenden inaktiv]";
  }
  return info;
}

}  // namespace qvrx
