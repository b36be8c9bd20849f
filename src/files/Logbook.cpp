/*
 * Writes connect events to the logbook and reads its last lines back. The function from
 * LogConnectHook puts each event into a LogQueue, whose Drain passes them one by one to
 * AppendLogEntry, either through the caller's post or at once. AppendLogEntry builds header and
 * entry as one text, so that both are written or neither is.
 */
#include "files/Logbook.h"

#include <cstdio>
#include <deque>
#include <memory>

#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "files/TextFile.h"
#include "platform/Cp850.h"

namespace qvrx {

namespace {

std::string Filled(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Connect events waiting for the logbook, and whether a run that writes them is due.
struct LogQueue {
  struct Entry {
    std::string mycall, qrg, status;
  };
  ProgramState& state;
  Prompts& prompts;
  std::function<void(std::function<void()>)> post;
  std::deque<Entry> pending;
  bool scheduled = false;

  void Drain() {
    while (!pending.empty()) {
      // Taken off the queue before it is written, because AppendLogEntry can show a box and new
      // events may be queued meanwhile. As scheduled stays true until the queue is empty, those
      // events start no second Drain; this loop writes them.
      const Entry e = std::move(pending.front());
      pending.pop_front();
      AppendLogEntry(state, prompts, e.mycall, e.qrg, e.status);
    }
    scheduled = false;
  }
};

}  // namespace

std::string LogbookHeader() {
  return "        *** Logbuch Packet Radio  -  Quorvex/2 ***\n\n"
         " MYCALL    QRG      Logstatus\n" +
         std::string(77, '-');
}

// The line end comes first, which is why the header has none after its rule. With the blanks and
// widths the QRG starts in column 12 and the status in column 21, right under their headings.
std::string LogEntryText(std::string_view mycall, std::string_view qrg,
                         std::string_view statusText) {
  return "\n " + Filled(mycall, kLogMyCallWidth) + " " + Filled(qrg, kLogQrgWidth) + " " +
         std::string(statusText);
}

bool AppendLogEntry(ProgramState& state, Prompts& prompts, std::string_view mycall,
                    std::string_view qrg, std::string_view statusText) {
  // Checked before the writer opens the file, since opening it for appending can create it.
  const bool headerDue = FileExists(kLogbookFile) == 0;
  if (headerDue) {
    ShowError(prompts, kLogbookFile,
              "Das Logbuch ist leider nicht aufzufinden.\nEs wird daher neu angelegt.\n\n");
  }
  // One box for a run of failures: a full disk would otherwise give one for every connect.
  auto failed = [&](const char* what, int error, bool created) {
    state.status.ReportInternalError(what, error);
    if (!state.LogbookWriteFailed) {
      state.LogbookWriteFailed = true;
      if (created)
        ShowCreateError(prompts, kLogbookFile, error);
      else
        ShowWriteError(prompts, kLogbookFile, error);
    }
    return false;
  };
  TextFileWriter log(kLogbookFile, true);
  if (!log.IsOpen()) return failed("AppendLogEntry.fopen failed.", log.Error(), true);
  std::string text = headerDue ? LogbookHeader() : std::string();
  text += LogEntryText(mycall, qrg, statusText);
  log.Write(text);
  // StartSize keeps the removal to a file that was empty when opened; one that gained content
  // after the check above stays.
  if (!log.CloseOrRevert()) {
    // A logbook made just now goes again, so that the next entry starts it with its header.
    if (headerDue && log.StartSize() == 0) std::remove(kLogbookFile);
    return failed("AppendLogEntry.fwrite failed.", log.Error(), false);
  }
  state.LogbookWriteFailed = false;
  return true;
}

std::optional<std::string> ReadLogExtract(const std::string& name, int lines) {
  TextFileReader file(name);
  if (!file.IsOpen()) return std::nullopt;
  std::deque<std::string> last;
  std::string line;
  while (file.ReadLine(line, kLogExtractBuffer)) {
    last.push_back(line);
    // Only the newest pieces are held, so memory stays small for a long logbook: of 250 pieces
    // with a limit of 100, numbers 151 to 250 remain.
    if (static_cast<int>(last.size()) > lines) last.pop_front();
  }
  std::string text;
  for (const std::string& l : last) text += l;
  return text;
}

std::function<void(int channel, const std::string& statusText)> LogConnectHook(
    ProgramState& state, Prompts& prompts, std::function<void(std::function<void()> work)> post) {
  // Shared by the returned function and any posted work, so the queue outlives whichever goes
  // first. It holds only references to state and prompts, which must outlive both.
  auto queue = std::make_shared<LogQueue>(LogQueue{state, prompts, std::move(post), {}, false});
  return [queue](int, const std::string& statusText) {
    ProgramState& s = queue->state;
    // MyCall belongs to the GUI thread, which runs this; QrgText is read whole under its lock.
    queue->pending.push_back({Utf8ToCp850(s.settings.MyCall), s.QrgText.Get(), statusText});
    if (queue->scheduled) return;
    queue->scheduled = true;
    if (queue->post) {
      queue->post([queue] { queue->Drain(); });
    } else {
      queue->Drain();
    }
  };
}

}  // namespace qvrx
