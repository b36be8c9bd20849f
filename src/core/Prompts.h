// Everything that asks the user something or tells the user something in a box.
// The Qt implementation shows the program's dialogs; tests use a scripted double.
// Titles and texts are UTF-8.
#pragma once

#include <string>

namespace qvrx {

struct Settings;

enum class BoxIcon { Error, Information, Warning, Question };

// Button ids of the file-exists dialog.
inline constexpr int kBtnAppend = 695;     // "An~hängen"
inline constexpr int kBtnOverwrite = 661;  // "~Überschreiben"
inline constexpr int kBtnCancel = 513;     // "~Abbrechen" / "~Abbruch"

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal box with an OK button.
  virtual void Message(const std::string& title, const std::string& text, BoxIcon icon) = 0;
  // Yes/No question; true for Yes.
  virtual bool YesNo(const std::string& title, const std::string& text) = 0;
  // The information dialog: title, a heading and a text.
  virtual void Information(const std::string& title, const std::string& heading,
                           const std::string& text) = 0;

  // The standard file dialogs; true with the chosen path in `result`.
  virtual bool OpenFile(const std::string& title, const std::string& mask, std::string& result) = 0;
  virtual bool SaveAsFile(const std::string& title, const std::string& mask,
                          std::string& result) = 0;

  // Dialog 696: the file exists. Returns kBtnAppend, kBtnOverwrite or kBtnCancel.
  virtual int FileExists(const std::string& fileName) = 0;
  // Dialog 590: a file or device name. `wordWrapEnabled` enables the check box, whose state
  // `saveWordWrap` holds in and out. True when confirmed.
  virtual bool FileName(const std::string& title, std::string& name, bool wordWrapEnabled,
                        int& saveWordWrap) = 0;
  // Dialog 619: one line of input with the given title; `text` holds the start text in and the
  // entry out. True when confirmed (never with an empty entry).
  virtual bool LineInput(const std::string& title, std::string& text) = 0;
  // Dialog 508: the port parameters. True when the working copy was taken over into `settings`.
  virtual bool PortParameters(Settings& settings) = 0;
  // The same dialog on a first run, which may offer a device found for the chosen port.
  virtual bool FirstRunPortParameters(Settings& settings) { return PortParameters(settings); }

  // The wait pointer around loading and writing files.
  virtual void BusyPointer(bool busy) = 0;
};

}  // namespace qvrx
