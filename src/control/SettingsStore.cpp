#include "control/SettingsStore.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "control/ExtSettings.h"
#include "control/Layout.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "core/WindowSystem.h"
#include "platform/ComNames.h"

namespace qvrx {

namespace {

constexpr const char* kWelcomeTitle =
    "Installation von Quorvex/2 - Version: 24.4.1994  (ß-V 0.206)";
constexpr const char* kWelcomeText =
    "   W I L L K O M M E N  bei Quorvex für OS/2 !\n\nDa die Konfigurationsdatei QVRX.INI noch "
    "nicht existiert, werden jetzt Standardwerte eingestellt. Beim Programmende wird die "
    "Konfigurationsdatei dann automatisch angelegt.\n\n";
constexpr const char* kFormatErrorText =
    "Tut mir leid - Formatfehler in der Konfigurationsdatei.\nEs werden Standardwerte "
    "verwendet.\n\n";
constexpr const char* kReadErrorText =
    "Tut mir leid - die Konfigurationsdatei kann nicht gelesen werden.\nEs werden "
    "Standardwerte verwendet.\n\n";
constexpr const char* kCreateErrorText =
    "Sorry - Konfigurationsdatei kann nicht angelegt werden,\ndie Konfigurationsdaten werden "
    "nicht gespeichert.\n\n";
constexpr const char* kKeptAsBadText =
    "Die fehlerhafte Datei bleibt als QVRX.INI.BAD erhalten.\n\n";
constexpr const char* kNotKeptText =
    "Die fehlerhafte Datei kann nicht als QVRX.INI.BAD gesichert werden und wird daher nicht "
    "überschrieben.\n";
constexpr const char* kOffScreenText = "QVRX.INI: Fenster außerhalb des Bildschirms verschoben";
// The background colour value that ApplyEditorStyle takes as no choice of its own.
constexpr int kNeutral = 7;
constexpr const char* kExtReadErrorText = "QVRX.EXT kann nicht gelesen werden";
constexpr const char* kExtWriteErrorText =
    "Die Zusatzeinstellungen (QVRX.EXT) können nicht gespeichert werden.\n\n";

// Keeps the file as it is under QVRX.INI.BAD, replacing an older one; false with the errno in
// `error` when it cannot be read or the copy cannot be written. A file that has gone meanwhile
// needs no copy.
bool KeepDamagedSettings(int& error) {
  error = 0;
  std::error_code ec;
  if (!std::filesystem::exists(kSettingsFile, ec) && !ec) return true;
  std::ifstream in(kSettingsFile, std::ios::binary);
  if (!in) {
    error = errno ? errno : EIO;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) {
    error = EIO;
    return false;
  }
  std::string text;
  return ReplaceFileSafely(kDamagedSettingsFile, bytes, &text, &error);
}

void LoadExtSettings(ProgramState& state, ExtSettingsRef ext) {
  ExtSettings* extSettings = ext.settings;
  if (!extSettings) return;
  RemoveReplaceLeftovers(kExtSettingsFile);
  std::vector<int> damaged;
  if (extSettings->Load(kExtSettingsFile, &damaged) == ExtSettings::LoadResult::Unreadable)
    state.status.SetText(kExtReadErrorText);
  else if (!damaged.empty())
    state.status.SetText(DamagedLinesText(damaged));
  if (ext.names) ApplyComDevices(*extSettings, *ext.names);
  ApplyCharsets(*extSettings, state);
  ApplyAdif(*extSettings, state);
}

bool SaveExtSettings(const ProgramState& state, Prompts& prompts, ExtSettingsRef ext) {
  ExtSettings* extSettings = ext.settings;
  if (!extSettings) return true;
  if (ext.names) StoreComDevices(*ext.names, *extSettings);
  StoreCharsets(state, *extSettings);
  StoreAdif(state, *extSettings);
  std::error_code ec;
  if (!extSettings->HasEntries() && !std::filesystem::exists(kExtSettingsFile, ec)) return true;
  if (extSettings->Save(kExtSettingsFile)) return true;
  prompts.Message(kExtSettingsFile, kExtWriteErrorText, BoxIcon::Error);
  return false;
}

// Numbers that did not fit: the first is named with its line, the others counted.
void ReportKeptLines(ProgramState& state) {
  const std::vector<KeptIniLine>& kept = state.settings.IniKeptLines;
  if (kept.empty()) return;
  std::string text = std::string(kSettingsFile) + ": " + kept[0].name;
  if (kept.size() > 1) text += " und " + std::to_string(kept.size() - 1) + " weitere";
  state.status.ReportInternalError(text + " außerhalb des Bereichs, Zeile", kept[0].line);
}

void ApplyEditorStyle(const Settings& s, WindowSystem& windows) {
  TextView* text = windows.Text(kWinEditor);
  if (!text) return;
  // A neutral background leaves the control's own background as it is.
  text->SetColors(s.EditorTextColor,
                  s.EditorBackColor == kNeutral ? text->BackColor() : s.EditorBackColor);
  text->SetFont(s.EditorFont);
}

}  // namespace

int LoadSettings(ProgramState& state, Prompts& prompts, WindowSystem& windows, ExtSettingsRef ext) {
  Settings& s = state.settings;
  RemoveReplaceLeftovers(kSettingsFile);
  state.IniCopyMissing = false;
  bool opened = false;
  const int count = ReadSettingsFile(kSettingsFile, s, &opened);
  int result = 1;
  std::error_code ec;
  const bool present = std::filesystem::exists(kSettingsFile, ec);
  if (!opened && !present) {
    prompts.Message(kWelcomeTitle, kWelcomeText, BoxIcon::Information);
    result = 0;
  } else if (!opened || !std::filesystem::is_regular_file(kSettingsFile, ec)) {
    // There but unreadable (a directory, no read right): not a first run. A file we cannot read
    // cannot be copied either, so no save replaces it until it can be.
    state.IniCopyMissing = std::filesystem::is_regular_file(kSettingsFile, ec);
    prompts.Message(kSettingsFile, kReadErrorText, BoxIcon::Error);
    result = 0;
  } else if (count < kSettingsLines) {
    // The user's file is kept before anything can replace it with the defaults.
    int error = 0;
    state.IniCopyMissing = !KeepDamagedSettings(error);
    const std::string kept =
        state.IniCopyMissing ? std::string(kNotKeptText) + ReasonLine(error) : kKeptAsBadText;
    prompts.Message(std::string(kSettingsFile) + " (" + std::to_string(count) + " Zeilen)",
                    std::string(kFormatErrorText) + kept, BoxIcon::Error);
    result = 0;
  }

  LoadExtSettings(state, ext);
  if (result == 0) {
    SetDefaults(s, windows.ScreenWidth(), windows.ScreenHeight());
    windows.Place(kWinControl, FrameRect{100, 100, 376, 128});
    windows.Show(kWinControl);
    ArrangeWindows(state, windows, 3, false);
  } else if (ext.settings && LayoutToFit(*ext.settings)) {
    // Positions never saved on this screen: the layout of a first run, made for this screen.
    windows.Place(kWinControl, s.ControlPos);
    ArrangeWindows(state, windows, 3, false);
  } else {
    // Positions from another screen or a hand-edited file must not put a window out of reach.
    const int W = windows.ScreenWidth(), H = windows.ScreenHeight();
    int moved = BringOnScreen(s.ControlPos, W, H) + BringOnScreen(s.EditorPos, W, H);
    for (ChannelSettings& c : s.Channel) moved += BringOnScreen(c.FramePos, W, H);
    if (moved > 0) state.status.ReportInternalError(kOffScreenText, moved);
    ReportKeptLines(state);
    windows.Place(kWinControl, s.ControlPos);
    windows.Place(kWinEditor, s.EditorPos);
    if (s.EditorShown == kShown) windows.Show(kWinEditor);
  }
  ApplyEditorStyle(s, windows);
  return result;
}

namespace {

// The windows' geometry, colours and fonts as they are now; fields the GUI thread alone uses.
void TakeWindowState(Settings& s, WindowSystem& windows) {
  if (windows.Exists(kWinControl)) s.ControlPos = windows.Geometry(kWinControl);
  for (int ch = 0; ch < kChannels; ++ch) {
    // A window that does not exist keeps the values stored for it; one without a text view keeps
    // its stored colours and font.
    if (!windows.Exists(ch)) continue;
    ChannelSettings& c = s.Channel[ch];
    c.FramePos = windows.Geometry(ch);
    c.FrameShown = windows.Visible(ch) ? kShown : 0;
    if (TextView* text = windows.Text(ch)) {
      c.TextColor = text->TextColor();
      c.BackColor = text->BackColor();
      c.TextFont = text->Font();
    }
  }
  if (windows.Exists(kWinEditor)) {
    s.EditorPos = windows.Geometry(kWinEditor);
    s.EditorShown = windows.Visible(kWinEditor) ? kShown : 0;
    if (TextView* text = windows.Text(kWinEditor)) {
      s.EditorTextColor = text->TextColor();
      s.EditorBackColor = text->BackColor();
      s.EditorFont = text->Font();
    }
  }
}

}  // namespace

bool SaveSettings(ProgramState& state, Prompts& prompts, WindowSystem& windows,
                  ExtSettingsRef ext) {
  int number = 0;
  if (state.IniCopyMissing) {
    if (!KeepDamagedSettings(number)) {
      prompts.Message(kSettingsFile,
                      std::string(kCreateErrorText) + kNotKeptText + ReasonLine(number),
                      BoxIcon::Error);
      return false;
    }
    state.IniCopyMissing = false;
  }
  Settings s = state.settings;
  TakeWindowState(s, windows);
  std::string error;
  if (!WriteSettingsFile(kSettingsFile, s, &error, &number)) {
    // The system's reason follows: a full disk is no matter of the file's name.
    prompts.Message(kSettingsFile,
                    std::string(kCreateErrorText) + (number ? ReasonLine(number) : ""),
                    BoxIcon::Error);
    return false;
  }
  // Only the window fields are taken over: assigning the whole record would write the line
  // and watch settings that the serial worker reads meanwhile.
  TakeWindowState(state.settings, windows);
  if (ext.settings) ext.settings->Erase(kLayoutKey);  // the positions are the user's now
  return SaveExtSettings(state, prompts, ext);
}

void ArrangeWindows(ProgramState& state, WindowSystem& windows, int type, bool apply) {
  const Arrangement a = ComputeArrangement(type, windows.ScreenWidth(), windows.ScreenHeight(),
                                           windows.Geometry(kWinControl));
  windows.Place(kWinControl, a.control);
  if (apply) {
    windows.Place(kWinMonitor, a.channel[0]);
    windows.Show(kWinMonitor);
  }
  windows.Place(kWinEditor, a.editor);
  windows.Show(kWinEditor);
  StoreArrangement(state.settings, a);
  if (apply) {
    for (int ch = 1; ch < kChannels; ++ch) {
      windows.Place(ch, a.channel[ch]);
      windows.Show(ch);
    }
    // The monitor, then sessions 4 to 1: session 1 ends in front, where the overlapping
    // arrangement has its title bar free.
    windows.Activate(kWinMonitor);
    for (int ch = kChannels - 1; ch >= 1; --ch) windows.Activate(ch);
  }
  windows.Activate(kWinEditor);
}

int RestoreWindowPositions(WindowSystem& windows) {
  StoredPositions stored;
  // The positions come straight from the file, so changes not yet saved play no part. On failure
  // no window has been moved yet.
  if (!ReadStoredPositions(kSettingsFile, stored)) return 0;
  windows.Place(kWinControl, stored.control);
  for (int ch = 0; ch < kChannels; ++ch) {
    windows.Place(ch, stored.channel[ch]);
    // A frame that is visible stays visible when the file has it hidden.
    if (stored.shown[ch] == kShown) windows.Show(ch);
  }
  windows.Place(kWinEditor, stored.editor);
  if (stored.editorShown == kShown) windows.Show(kWinEditor);
  return 1;
}

}  // namespace qvrx
