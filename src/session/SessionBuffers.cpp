#include "session/SessionBuffers.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/FileHelpers.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "platform/Charsets.h"
#include "platform/FileWrite.h"

namespace qvrx {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Shows the wait pointer for the life of the object.
class BusyPointer {
 public:
  explicit BusyPointer(Prompts& prompts) : prompts_(prompts) { prompts_.BusyPointer(true); }
  ~BusyPointer() { prompts_.BusyPointer(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  Prompts& prompts_;
};

std::string FileName(int channel, const char* extension) {
  return "SESSION" + std::to_string(channel) + extension;
}

// Writes `bytes` to `name` through a temporary file, so that a failed write leaves the
// previous file as it was. On failure `error` holds the system's reason.
bool WriteReplacing(const std::string& name, const std::string& bytes, int channel, int& error) {
  const std::string temp = FileName(channel, ".$$$");
  bool ok = false;
  error = 0;
  if (File f{std::fopen(temp.c_str(), "wb")}) {
    ok = WriteFully(::fileno(f.get()), bytes, &error);
    if (std::fclose(f.release()) != 0 && ok) {
      ok = false;
      error = errno;
    }
  } else {
    error = errno;
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, name, ec);
    ok = !ec;
    if (ec) error = ec.value();
  }
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

// Reads at most `maxChars` characters, CR LF counting as one line feed. `more` tells whether
// the file holds further text.
bool ReadLimited(const std::string& name, std::size_t maxChars, std::string& text, bool& more) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return false;
  File f{std::fopen(name.c_str(), "rb")};
  if (!f) return false;
  text.clear();
  more = false;
  bool pendingCr = false;
  auto put = [&](char ch) {
    if (text.size() >= maxChars) {
      more = true;
      return false;
    }
    text += ch;
    return true;
  };
  char chunk[4096];
  std::size_t n;
  while (!more && (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
    for (std::size_t i = 0; i < n && !more; ++i) {
      const char ch = chunk[i];
      if (pendingCr) {
        pendingCr = false;
        if (ch == '\n') {
          put('\n');
          continue;
        }
        if (!put('\r')) break;
      }
      if (ch == '\r') {
        pendingCr = true;
      } else {
        put(ch);
      }
    }
  }
  if (pendingCr && !more) put('\r');
  return true;
}

// The restored text as the window shows received text: in the channel's charset, or under Auto
// each line by itself (UTF-8 when it is well-formed with a multi-byte character). Positions stay
// bytes; the cursor ends at the start, as after SetText.
void ShowRestored(TextView& view, std::string_view text, Charset charset) {
  if (charset == Charset::Cp850) {
    view.SetText(text);
    return;
  }
  view.SetText({});
  if (charset != Charset::Auto) {
    view.InsertAs(text, charset);
  } else {
    // Lines of one charset in a row go in together.
    std::size_t runStart = 0, pos = 0;
    Charset run = Charset::Cp850;
    while (pos < text.size()) {
      const std::size_t lineEnd = text.find_first_of("\r\n", pos);
      const std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
      const Charset line = CheckUtf8(text.substr(pos, end - pos)) == Utf8Verdict::MultiByte
                               ? Charset::Utf8
                               : Charset::Cp850;
      if (line != run) {
        view.InsertAs(text.substr(runStart, pos - runStart), run);
        runStart = pos;
        run = line;
      }
      pos = end;
    }
    view.InsertAs(text.substr(runStart), run);
  }
  view.SetInsertionPoint(0);
}

}  // namespace

std::string SessionBufferFileName(int channel) { return FileName(channel, ".SAV"); }

int SaveBuffer(ProgramState& state, Prompts& prompts, int channel) {
  if (channel < 0 || channel >= kChannels) return 0;
  ChannelState& c = state.channels[channel];
  const std::string name = SessionBufferFileName(channel);
  if (!c.TextCtl) {
    state.status.ReportInternalError("SaveBuffer: no window", channel);
    return 0;
  }
  BusyPointer busy(prompts);
  c.TextBuf = c.TextCtl->Text();
  // One CR LF per line end, whether the line came with LF, CR or CR LF.
  int error = 0;
  if (!WriteReplacing(name, ToCrLf(NormalizeLineEnds(c.TextBuf)), channel, error)) {
    ShowCreateError(prompts, name, error);
    return 0;
  }
  return 1;
}

int SaveSessionBuffers(ProgramState& state, Prompts& prompts) {
  int saved = 0;
  for (int ch = 0; ch < kChannels; ++ch) saved += SaveBuffer(state, prompts, ch);
  return saved;
}

int RestoreBuffer(ProgramState& state, Prompts& prompts, int channel) {
  if (channel < 0 || channel >= kChannels) return 0;
  ChannelState& c = state.channels[channel];
  if (!c.TextCtl) return 0;
  BusyPointer busy(prompts);
  const std::string name = SessionBufferFileName(channel);
  const int limit = std::min(c.TextLimit, c.TextCtl->TextLimit());
  const std::size_t keep = static_cast<std::size_t>(std::max(0, limit - 1));
  bool more = false;
  if (!ReadLimited(name, keep, c.TextBuf, more)) return 0;
  ShowRestored(*c.TextCtl, c.TextBuf, c.StationCharset);

  if (more) {
    // The next save writes only what the view holds: keep the whole file aside first.
    const std::string backup = FileName(channel, ".BAK");
    std::error_code ec;
    std::filesystem::copy_file(name, backup, std::filesystem::copy_options::overwrite_existing, ec);
    std::string text =
        "Die Datei ist länger als der Puffer des Fensters; es wurden nur die "
        "ersten " +
        std::to_string(keep) + " Zeichen geladen.\n\n";
    if (!ec) {
      text += "Der vollständige Inhalt bleibt in der Datei " + backup + " erhalten.\n\n";
    } else {
      text += "Die Sicherungskopie " + backup +
              " konnte nicht angelegt werden. Beim nächsten Sichern der Sessionbuffer wird "
              "der Rest der Datei überschrieben - bitte die Datei vorher kopieren !\n\n";
    }
    prompts.Message(name, text, BoxIcon::Warning);
  }
  return 1;
}

}  // namespace qvrx
