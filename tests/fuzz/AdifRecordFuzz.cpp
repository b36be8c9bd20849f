// The ADIF record of a link from arbitrary TNC and settings texts: the input is the
// connect-status message, MYCALL and the QRG, separated by zero bytes. Whatever they hold, the
// record read by its length prefixes and the record cut at every '<' (as a careless importer
// reads it) give the same fields, each once, from the fixed set, MODE always PKT.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <string_view>

#include "files/AdifLog.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string_view Take(std::string_view& rest) {
  const std::size_t zero = rest.find('\0');
  const std::string_view part = rest.substr(0, zero);
  rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::Input in(data, size);
  std::string_view rest = in.Rest();
  const std::string_view status = Take(rest);
  const std::string_view mycall = Take(rest);
  const std::string_view qrg = Take(rest);

  const LinkEvent event = ParseLinkEvent(status);
  if (event.kind == LinkEvent::Kind::None) {
    FUZZ_CHECK(event.call.empty() && event.path.empty());
    return 0;
  }
  FUZZ_CHECK(!event.call.empty() && event.path.rfind(event.call, 0) == 0);
  const std::string record = AdifRecord(
      {event.call, event.path, std::string(mycall), std::string(qrg), 1798759486, 1798763147});
  FUZZ_CHECK(record.ends_with("<EOR>\n"));

  static const std::set<std::string> kNames{"CALL",         "QSO_DATE",         "TIME_ON",
                                            "QSO_DATE_OFF", "TIME_OFF",         "MODE",
                                            "FREQ",         "STATION_CALLSIGN", "COMMENT"};
  std::set<std::string> seen;
  std::size_t tags = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t open = record.find('<', i);
    FUZZ_CHECK(open != std::string::npos);
    ++tags;
    const std::size_t close = record.find('>', open);
    FUZZ_CHECK(close != std::string::npos);
    const std::string tag = record.substr(open + 1, close - open - 1);
    if (tag == "EOR") {
      FUZZ_CHECK(close + 2 == record.size());
      break;
    }
    const std::size_t colon = tag.find(':');
    FUZZ_CHECK(colon != std::string::npos);
    const std::string name = tag.substr(0, colon);
    FUZZ_CHECK(kNames.count(name) == 1 && seen.insert(name).second);
    const std::size_t length = std::stoul(tag.substr(colon + 1));
    FUZZ_CHECK(length > 0 && close + 1 + length < record.size());
    const std::string value = record.substr(close + 1, length);
    for (unsigned char c : value) FUZZ_CHECK(c >= 32 && c < 127 && c != '<' && c != '>');
    if (name == "MODE") FUZZ_CHECK(value == "PKT");
    if (name == "CALL") FUZZ_CHECK(value == AdifCall(event.call));
    i = close + 1 + length;
    FUZZ_CHECK(record[i] == ' ');
  }
  // Every '<' of the record starts one of its tags.
  std::size_t angles = 0;
  for (char c : record) angles += c == '<';
  FUZZ_CHECK(angles == tags);
  FUZZ_CHECK(seen.count("MODE") == 1 && seen.count("TIME_OFF") == 1);
  return 0;
}
