// Titles and texts that windows and dialogs of several layers show.
#pragma once

namespace qvrx {

inline constexpr const char* kControlTitle = "Quorvex/2 - Steuerfenster";
inline constexpr const char* kEditorTitle = "Edit-Window";
inline constexpr const char* kInternalErrorTitle = "Auweia - Interner Programmfehler";
inline constexpr const char* kInformationTitle = "Information";
// The notice at the end of the exit (TNC still in host mode, settings not saved).
inline constexpr const char* kExitNoticeTitle = "Hinweis zum Abschluß";

}  // namespace qvrx
