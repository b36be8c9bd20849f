// QVRX.EXT: settings beyond QVRX.INI, in a file of their own beside it, so that QVRX.INI keeps
// its fixed layout and a station without the file runs as before. UTF-8 text, one "key=value"
// a line; blank lines and lines starting with '#' or ';' are notes. Rewriting keeps every line
// it does not change where it stood, unknown keys and damaged lines included.
// Keys: com1..com4, the device picked for COM1..COM4 in the port dialog; fetchnow, 1 or 0,
// "Daten sofort nachholen" of dialog 603 (on when the key is missing); charset0..charset4, the
// charset of the monitor and of sessions 1..4 (auto, cp850, cp437, latin1, utf8; a channel left
// at auto has no line); adif, 1 or 0, the ADIF logbook QVRX.ADI (on when the key is missing);
// layout=fit, window positions in QVRX.INI that were never saved here.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvrx {

class ComNames;
struct ProgramState;

inline constexpr const char* kExtSettingsFile = "QVRX.EXT";

class ExtSettings {
 public:
  enum class LoadResult { Missing, Read, Unreadable };

  // Replaces the contents with the file's. A missing file leaves nothing and says so; a line
  // that is not "key=value" (or not UTF-8) is kept aside and its number goes to `damaged`.
  LoadResult Load(const std::string& path, std::vector<int>* damaged = nullptr);
  // Writes the lines through a new file renamed over `path`; false with a reason in `error`.
  bool Save(const std::string& path, std::string* error = nullptr) const;

  std::optional<std::string> Get(const std::string& key) const;
  // Changes the key's line in place, or appends one; a key that is not valid is ignored.
  void Set(const std::string& key, const std::string& value);
  void Erase(const std::string& key);
  bool HasEntries() const;
  // The file as Save writes it.
  std::string Text() const;

  static bool ValidKey(const std::string& key);

 private:
  struct Line {
    std::string key;  // empty: a note or a damaged line, kept as `raw`
    std::string value;
    std::string raw;
  };
  std::vector<Line> lines_;
};

// The picked devices between QVRX.EXT and the COM names: com1..com4 into `names`, and back.
void ApplyComDevices(const ExtSettings& ext, ComNames& names);
void StoreComDevices(const ComNames& names, ExtSettings& ext);

// "Daten sofort nachholen": fetchnow=0 turns it off, anything else or no line leaves it on.
inline constexpr const char* kFetchNowKey = "fetchnow";
bool FetchNowOn(const ExtSettings& ext);
void StoreFetchNow(ExtSettings& ext, bool on);

// "Sammelabfrage (Kanal 255)", the extended poll: extpoll=0 turns it off, anything else or no
// line leaves it on.
inline constexpr const char* kExtPollKey = "extpoll";
bool ExtPollOn(const ExtSettings& ext);
void StoreExtPoll(ExtSettings& ext, bool on);

// The channels' charsets between QVRX.EXT and the channel records: charset0..charset4 into
// StationCharset (a missing or unknown value is Auto), and back.
void ApplyCharsets(const ExtSettings& ext, ProgramState& state);
void StoreCharsets(const ProgramState& state, ExtSettings& ext);

// The ADIF logbook QVRX.ADI: adif=0 turns it off, anything else or no line leaves it on. Stored
// only when it differs from what the file says, so a station that never switches it gets no line.
inline constexpr const char* kAdifKey = "adif";
void ApplyAdif(const ExtSettings& ext, ProgramState& state);
void StoreAdif(const ProgramState& state, ExtSettings& ext);

// "layout=fit": the window positions in QVRX.INI were not saved on this screen (the demo's
// settings, made for another one): the start fits the windows to its screen instead, and the
// next save of the settings takes the line out, so a layout the user saves stays.
inline constexpr const char* kLayoutKey = "layout";
bool LayoutToFit(const ExtSettings& ext);

// "QVRX.EXT: Zeile 3 fehlerhaft, übergangen" / "QVRX.EXT: Zeilen 3, 7 fehlerhaft, übergangen".
std::string DamagedLinesText(const std::vector<int>& lines);

}  // namespace qvrx
