// The command ids of every window: the items of the menus, the accelerators and the commands
// the windows and the serial worker post to each other. They are the ids the menus are built
// with, so they stay plain ints; each command has its one name here, whichever window
// handles it. Where one id means two things in two menus, each meaning has its name
// (kMenuFile, kChannelInfoKey and kEditorStatusLine share theirs).
#pragma once

namespace qvrx::cmd {

// The top-level menus of the control window; "~Datei", "~Fenster" and "~Einstellung" share
// kMenuFile.
inline constexpr int kMenuFile = 101;
inline constexpr int kMenuEditorWindow = 120;
inline constexpr int kMenuTnc = 190;
inline constexpr int kMenuInfo = 210;

// Popup menu, accelerators and system menu of the monitor and session windows; most of them
// also in the control window's menus.
inline constexpr int kPopup = 100;
inline constexpr int kChannelInfoKey = 101;
inline constexpr int kExit = 103;
inline constexpr int kLogCreate = 105;
inline constexpr int kLogCreateFromCursor = 106;
inline constexpr int kSendAscii = 107;
inline constexpr int kSendParameters = 108;
inline constexpr int kLogClose = 109;
inline constexpr int kLoadEditorFile = 110;
inline constexpr int kCallsignList = 111;
inline constexpr int kChannelInfo = 112;
inline constexpr int kShowEditor = 121;
inline constexpr int kShowMonitor = 124;
inline constexpr int kShowSession1 = 126;
inline constexpr int kShowSession2 = 129;
inline constexpr int kShowSession3 = 131;
inline constexpr int kShowSession4 = 133;
inline constexpr int kControlWindow = 139;
inline constexpr int kBlockToClipboard = 145;
inline constexpr int kClearBuffer = 168;
inline constexpr int kBlockSave = 170;
inline constexpr int kBlockPrint = 171;
inline constexpr int kBufferToClipboard = 172;
inline constexpr int kSounds = 183;
inline constexpr int kTextFont = 184;
inline constexpr int kQrvMonitor = 188;
inline constexpr int kConnectText = 189;
inline constexpr int kMonitorOn = 191;
inline constexpr int kMonitorOff = 192;
inline constexpr int kCommandInput = 194;
inline constexpr int kTextInput = 196;
inline constexpr int kConnect = 198;
inline constexpr int kSessionTiming = 199;
inline constexpr int kBlockMenu = 201;
inline constexpr int kRemoteAllowed = 203;
inline constexpr int kProgramStatus = 212;
inline constexpr int kHostModeHelp = 213;
inline constexpr int kFileTransferMenu = 215;
// The station's charset (submenu "Zeichensatz"): ids of the program's own, one per Charset in
// its order.
inline constexpr int kCharsetAuto = 950;
inline constexpr int kCharsetCp850 = 951;
inline constexpr int kCharsetCp437 = 952;
inline constexpr int kCharsetLatin1 = 953;
inline constexpr int kCharsetUtf8 = 954;

// The control window's own commands.
inline constexpr int kSaveBuffers = 102;
inline constexpr int kSaveSettings = 113;
inline constexpr int kLogExtract = 114;
inline constexpr int kAdifLog = 116;  // "A~DIF-Logbuch schreiben" beside the log extract
inline constexpr int kArrange = 119;
inline constexpr int kHideEditor = 122;
inline constexpr int kHideMonitor = 125;
inline constexpr int kHideSession1 = 127;
inline constexpr int kHideSession2 = 130;
inline constexpr int kHideSession3 = 132;
inline constexpr int kHideSession4 = 134;
inline constexpr int kCurrentChannel = 140;  // Tab
inline constexpr int kPortDiagnostic = 150;  // Alt+C
inline constexpr int kClearMonitor = 160;    // kClearSession1..4 follow it
inline constexpr int kClearSession1 = 161;
inline constexpr int kClearSession2 = 162;
inline constexpr int kClearSession3 = 163;
inline constexpr int kClearSession4 = 164;
inline constexpr int kNoScrollInMenu = 173;
inline constexpr int kKeepCursor = 174;
inline constexpr int kStandardFont = 175;
inline constexpr int kInputSettings = 176;
inline constexpr int kPortParameters = 181;
inline constexpr int kPortReset = 182;
inline constexpr int kSetMyCall = 186;
inline constexpr int kLinkStatusLine = 200;
inline constexpr int kSevenPlusParameters = 202;
inline constexpr int kProductInfo = 211;
inline constexpr int kLicenceInfo = 214;
inline constexpr int kBackspace = 400;

// The TNC: "~Initialisieren" of the control window's menu, and what the serial worker posts to
// the control window.
inline constexpr int kTncAnswer = 187;      // a TNC answer was added to AnswerText
inline constexpr int kFinishInit = 193;     // a synchronisation ended while the dialog was closed
inline constexpr int kResynchronise = 195;  // the TNC stopped answering
inline constexpr int kInitialiseTnc = 197;

// The control keys of the input dialogs; each inserts its control character.
inline constexpr int kCtrlC = 401;
inline constexpr int kCtrlD = 402;
inline constexpr int kCtrlG = 403;
inline constexpr int kCtrlQ = 405;
inline constexpr int kCtrlY = 406;
inline constexpr int kCtrlZ = 407;
inline constexpr int kCtrlX = 408;

// The editor's menu bar and popup menu, besides the ones above they share.
inline constexpr int kEditorStatusLine = 101;  // always disabled
inline constexpr int kEditorSave = 301;
inline constexpr int kEditorSaveAs = 302;
inline constexpr int kEditorInfo = 303;
inline constexpr int kEditorNew = 304;
inline constexpr int kEditorPrintBlock = 305;
inline constexpr int kEditorWordWrap = 306;
inline constexpr int kEditorSendBuffer = 308;
inline constexpr int kEditorBlockToClipboard = 309;
inline constexpr int kEditorPaste = 310;
inline constexpr int kEditorSaveBlock = 312;
inline constexpr int kEditorSendBlock = 313;

}  // namespace qvrx::cmd
