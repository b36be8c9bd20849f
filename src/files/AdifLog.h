// The ADIF logbook QVRX.ADI beside QVRX.LOG: one QSO record per link, in the ADI form of ADIF 3
// that logging programs import. A link starts with the TNC's "CONNECTED to" message on its
// channel and ends with "DISCONNECTED fm" or "LINK FAILURE with"; its record is written when it
// ends, and at exit for the links still up. The file gets its header when it is made.
//
// Texts from the TNC name the other station and its path; they are outside input. A field is
// written as <NAME:n>value with n the value's bytes, a value keeps printable ASCII only, and a
// call that is not made of callsign characters is not written as CALL (the path keeps it), so
// no text can end a field early or add one.
#pragma once

#include <array>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ChannelState.h"

namespace qvrx {

struct ProgramState;

inline constexpr const char* kAdifFile = "QVRX.ADI";

// One link as its record gives it; texts as the TNC and the settings have them.
struct AdifQso {
  std::string call;         // the other station
  std::string path;         // the link's path as the TNC named it: "DL2BBB via DB0XYZ"
  std::string stationCall;  // our MYCALL
  std::string qrg;          // QrgText at the connect
  std::time_t on = 0;
  std::time_t off = 0;
};

// What a connect-status message ("(1) CONNECTED to DL2BBB via DB0XYZ", with or without the
// TNC's timestamp " - 24.12.26 12:00:01") says about its channel's link.
struct LinkEvent {
  enum class Kind { None, Up, Down };
  Kind kind = Kind::None;
  std::string call;  // the first word after the keyword
  std::string path;  // every word after the keyword, one blank between them
};
LinkEvent ParseLinkEvent(std::string_view statusText);

// "<NAME:n>value " with n the bytes of `value`; nothing for an empty value.
std::string AdifField(std::string_view name, std::string_view value);
// The file's header: a line of text, ADIF_VER, CREATED_TIMESTAMP, PROGRAMID, PROGRAMVERSION,
// <EOH>; LF line ends.
std::string AdifHeader(std::time_t created);
// One record on one line, <EOR> and LF at its end.
std::string AdifRecord(const AdifQso& qso);
// The FREQ of a QRG text that is a number in MHz ("438.300", "144,925"), with a point; empty
// for anything else (" - ", "70cm").
std::string AdifFreq(std::string_view qrg);
// A call as CALL and STATION_CALLSIGN take it: upper case letters, digits, '/' and '-'; empty
// when the text holds anything else.
std::string AdifCall(std::string_view call);

// The links of the four sessions and the file; GUI thread only.
class AdifLog {
 public:
  using Clock = std::function<std::time_t()>;
  // `now` gives the time of an event (UTC seconds); the system clock when empty.
  explicit AdifLog(ProgramState& state, Clock now = {});

  // A connect-status message of the TNC on `channel` (code page 850), with MYCALL and the QRG
  // of this moment. A "CONNECTED to" opens the channel's link (a link still open there is
  // ended first); an end message writes the open link's record.
  void ConnectStatus(int channel, std::string_view statusText, std::string_view mycall,
                     std::string_view qrg);
  // The program ends: every link still up is written, ended now.
  void EndAll();

 private:
  void End(int channel);
  bool Write(std::string record);

  ProgramState& state_;
  Clock now_;
  std::array<std::optional<AdifQso>, kChannels> links_;
  // Records that a failed write kept, written before the next one.
  std::deque<std::string> unwritten_;
};

}  // namespace qvrx
