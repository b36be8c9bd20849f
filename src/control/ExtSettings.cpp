/*
 * Keeps a small text file of key=value lines in memory and writes it back with notes, order and
 * untouched lines preserved. Load splits the text into lines, Get and Set work on those that have
 * a key, and Text puts the file together again for Save. The functions after the class carry
 * single settings between these lines and the program's state, with a default for each missing
 * line.
 */
#include "control/ExtSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "control/SettingsFile.h"
#include "core/ProgramState.h"
#include "platform/ComNames.h"

namespace qvrx {

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Walks the text character by character: the lead byte tells how many continuation bytes must
// follow. The bytes c3 a4 pass as one character, while a lone 81 is refused because it cannot
// start one.
bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int extra;
    if (c < 0x80)
      extra = 0;
    else if (c >= 0xc2 && c <= 0xdf)
      extra = 1;
    else if (c >= 0xe0 && c <= 0xef)
      extra = 2;
    else if (c >= 0xf0 && c <= 0xf4)
      extra = 3;
    else
      return false;
    // A character cut off at the end of the text is refused here, before the loop below would
    // index past the end.
    if (i + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

std::string ComKey(int com) { return "com" + std::to_string(com); }

std::string CharsetEntry(int channel) { return "charset" + std::to_string(channel); }

// A missing line and a name that CharsetFromKey does not know both read as Auto.
Charset StoredCharset(const ExtSettings& ext, int channel) {
  const auto value = ext.Get(CharsetEntry(channel));
  return value ? CharsetFromKey(*value).value_or(Charset::Auto) : Charset::Auto;
}

}  // namespace

// Leaves out blanks, the equals sign and the note signs # and ;, so that an entry written by Text
// is split at the same place when it is loaded again.
bool ExtSettings::ValidKey(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
  });
}

ExtSettings::LoadResult ExtSettings::Load(const std::string& path, std::vector<int>* damaged) {
  // Cleared before the first check, so after Missing or Unreadable the object holds no lines from
  // an earlier load.
  lines_.clear();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
  // Opening a directory or a pipe could appear to work or could block, so only a regular file gets
  // as far as the stream.
  if (!S_ISREG(st.st_mode)) return LoadResult::Unreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) return LoadResult::Unreadable;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    // Removes the CR of a CR LF line end. Text ends its lines with LF alone, so such a file
    // changes its line ends when saved.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line{{}, {}, raw};
    const std::string trimmed = Trim(raw);
    const bool note = trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';';
    if (!note) {
      const auto eq = raw.find('=');
      // A line without an equals sign gets an empty key, which ValidKey refuses, so the substr for
      // the value runs only when eq is a real position. The first equals sign splits: "com2 = a=b"
      // gives the key com2 and the value a=b.
      const std::string key = eq == std::string::npos ? std::string() : Trim(raw.substr(0, eq));
      if (ValidKey(key) && ValidUtf8(raw)) {
        line.key = key;
        line.value = Trim(raw.substr(eq + 1));
      } else if (damaged) {
        damaged->push_back(number);
      }
    }
    // Damaged lines are kept too, without a key: Get does not find them under a valid key, but
    // Text writes them back unchanged.
    lines_.push_back(std::move(line));
  }
  return LoadResult::Read;
}

std::string ExtSettings::Text() const {
  std::string text;
  // A line read and left alone is written as it stood.
  for (const Line& l : lines_)
    text += (l.key.empty() || !l.raw.empty() ? l.raw : l.key + "=" + l.value) + "\n";
  return text;
}

bool ExtSettings::Save(const std::string& path, std::string* error) const {
  return ReplaceFileSafely(path, Text(), error);
}

std::optional<std::string> ExtSettings::Get(const std::string& key) const {
  // A key written twice by hand: the later line counts, as it would when read top to bottom.
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->key == key) return it->value;
  return std::nullopt;
}

// An invalid key is ignored without a message. The value is trimmed as Load does it, so it reads
// back the same after saving.
void ExtSettings::Set(const std::string& key, const std::string& value) {
  if (!ValidKey(key)) return;
  // A line end in the value would split the entry.
  std::string v = value;
  std::replace(v.begin(), v.end(), '\n', ' ');
  std::replace(v.begin(), v.end(), '\r', ' ');
  v = Trim(v);
  bool found = false;
  // Runs backwards because the last line with the key is the one Get reads. With com1=a and later
  // com1=b, setting c leaves "# com1=a" and com1=c.
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->key != key) continue;
    if (!found) {
      it->value = v;
      // An empty raw text makes Text build the line from key and value, so the spacing of the old
      // line is lost.
      it->raw.clear();
      found = true;
    } else {
      it->key.clear();  // an earlier duplicate becomes a note so that it no longer counts
      it->raw = "# " + it->raw;
    }
  }
  if (!found) lines_.push_back({key, v, {}});
}

void ExtSettings::Erase(const std::string& key) {
  // Removes all lines with the key. If just the last one went, an earlier duplicate would come
  // into force.
  std::erase_if(lines_, [&](const Line& l) { return l.key == key; });
}

bool ExtSettings::HasEntries() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return !l.key.empty(); });
}

void ApplyComDevices(const ExtSettings& ext, ComNames& names) {
  for (int com = 1; com <= 4; ++com) names.SetStored(com, ext.Get(ComKey(com)).value_or(""));
}

void StoreComDevices(const ComNames& names, ExtSettings& ext) {
  for (int com = 1; com <= 4; ++com) {
    const std::string device = names.Stored(com);
    // No device is stored as no line, which ApplyComDevices turns back into an empty name.
    if (device.empty())
      ext.Erase(ComKey(com));
    else
      ext.Set(ComKey(com), device);
  }
}

bool LayoutToFit(const ExtSettings& ext) {
  const std::optional<std::string> value = ext.Get(kLayoutKey);
  return value && *value == "fit";
}

void ApplyCharsets(const ExtSettings& ext, ProgramState& state) {
  for (int ch = 0; ch < kChannels; ++ch) state.channels[ch].StationCharset = StoredCharset(ext, ch);
}

void StoreCharsets(const ProgramState& state, ExtSettings& ext) {
  for (int ch = 0; ch < kChannels; ++ch) {
    const Charset charset = state.channels[ch].StationCharset;
    // A line that already means this charset stays as it was written.
    if (StoredCharset(ext, ch) == charset) continue;
    // Auto is what a missing line means, so the entry is removed instead of written. A line with
    // an unknown name already reads as Auto and was passed over above, so it stays until another
    // charset is chosen.
    if (charset == Charset::Auto) {
      ext.Erase(CharsetEntry(ch));
    } else {
      ext.Set(CharsetEntry(ch), CharsetKey(charset));
    }
  }
}

// The numbers count from 1, as Load reports them. One number gives "Zeile 3", two give "Zeilen 3,
// 7".
std::string DamagedLinesText(const std::vector<int>& lines) {
  std::string text = std::string(kExtSettingsFile) + (lines.size() == 1 ? ": Zeile " : ": Zeilen ");
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
  return text + " fehlerhaft, übergangen";
}

namespace {
// A switch that is on unless its line says 0 (no line: on).
bool SwitchOn(const ExtSettings& ext, const char* key) {
  const std::optional<std::string> value = ext.Get(key);
  return !value || *value != "0";
}
}  // namespace

bool FetchNowOn(const ExtSettings& ext) { return SwitchOn(ext, kFetchNowKey); }

void StoreFetchNow(ExtSettings& ext, bool on) { ext.Set(kFetchNowKey, on ? "1" : "0"); }

void ApplyAdif(const ExtSettings& ext, ProgramState& state) {
  state.WriteAdif = SwitchOn(ext, kAdifKey);
}

void StoreAdif(const ProgramState& state, ExtSettings& ext) {
  // Compared first, so a file without this line gets none while the switch is on. StoreFetchNow
  // and StoreExtPoll write their line every time.
  if (SwitchOn(ext, kAdifKey) != state.WriteAdif) ext.Set(kAdifKey, state.WriteAdif ? "1" : "0");
}

bool ExtPollOn(const ExtSettings& ext) { return SwitchOn(ext, kExtPollKey); }

void StoreExtPoll(ExtSettings& ext, bool on) { ext.Set(kExtPollKey, on ? "1" : "0"); }

}  // namespace qvrx
