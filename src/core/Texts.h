// Titles and texts that windows and dialogs of several layers show.
#pragma once

namespace qvrx {

inline constexpr const char* kControlTitle = "Quorvex/2 - Steuerfenster";
inline constexpr const char* kEditorTitle = "Edit-Window";
inline constexpr const char* kInternalErrorTitle = "Auweia - Interner Programmfehler";
inline constexpr const char* kInformationTitle = "Information";
// The notice at the end of the exit (TNC still in host mode, settings not saved).
inline constexpr const char* kExitNoticeTitle = "Hinweis zum Abschluß";

// Data files in the station directory that several layers name.
inline constexpr const char* kCallsignFile = "QVRX.USR";
inline constexpr const char* kLogbookFile = "QVRX.LOG";
inline constexpr const char* kHostModeHelpFile = "HOSTMODE.HLP";

}  // namespace qvrx
