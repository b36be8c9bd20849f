// Small helpers every subsystem uses: message boxes, string and file tests, file masks and the
// writer that puts the selection of a text control into a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Texts.h"

namespace qvrx {

class Prompts;
class TextView;
struct GuiState;

inline constexpr std::size_t kTransferChunk = 15000;
inline constexpr std::size_t kTransferBufferSize = 63501;

// Error boxes (OK button, error icon).
// LF -> CR LF: text files keep LF in memory and CR LF on disk.
std::string ToCrLf(std::string_view text);

void ShowError(Prompts& prompts, const std::string& title, const std::string& text);
void ShowCreateError(Prompts& prompts, const std::string& fileName);
void ShowReadError(Prompts& prompts, const std::string& fileName);
// The create-error box for a failure whose errno is known: a name the system refused (missing
// directory, no such name, a directory of that name) keeps the request to check the name; any
// other reason (a full disk, a read-only medium, no right to write) is named instead.
void ShowCreateError(Prompts& prompts, const std::string& fileName, int error);
// A file that was open but could not be written: the file name as title and the reason.
void ShowWriteError(Prompts& prompts, const std::string& fileName, int error);
// "Grund: <the system's reason>\n\n", the line the boxes above end with.
std::string ReasonLine(int error);
// True for the errors that come from the name itself rather than from the disk.
bool IsNameError(int error);

// Code page 850 strings.
void UpperCase(std::string& text);
// Position of the first case-insensitive occurrence; an empty pattern matches at the end.
std::optional<std::size_t> FindNoCase(std::string_view text, std::string_view pattern);
void AppendChar(std::string& text, char ch);
void StripCR(std::string& text);

// 1 when the file can be opened for reading.
int FileExists(const std::string& name);
// 1 when a file can be created in the directory ("." is the current directory).
int TestDirectory(const std::string& directory);
// Size in bytes; a file that cannot be opened or queried gives a box and 0.
std::uint32_t GetFileSize(Prompts& prompts, const std::string& name);

// C:/TEXTE/BRIEF.TXT -> C:/TEXTE/*.TXT; a path without a directory or without an extension
// stays as it is.
void MakeFileMask(std::string& path);
// The standard file dialogs; on a confirmed choice `mask` becomes the start mask of the next one.
int OpenFileDlg(Prompts& prompts, std::string& result, const std::string& title, std::string& mask);
int SaveAsFileDlg(Prompts& prompts, std::string& result, const std::string& title,
                  std::string& mask);

// Writes the control's selection (WriteSelection) or its whole text (WriteEditorBuffer) to
// `name`, asking first whether to append or overwrite when the file exists (unless noAsk).
// Returns 1 when written.
int WriteSelection(GuiState& state, Prompts& prompts, TextView& control, const std::string& name,
                   bool noAsk);
int WriteEditorBuffer(GuiState& state, Prompts& prompts, TextView& control, const std::string& name,
                      bool noAsk);

}  // namespace qvrx
