// What a capture may not touch: the files the program itself reads or writes. A station names
// its blocks, so without this check a GoText block called TNC.INI would replace the command
// file the TNC gets at the next start. The check runs before a capture makes its backup or
// opens its file.
#pragma once

#include <string>
#include <string_view>

namespace qvrx {

struct ProgramState;

// True for the name of one of the program's files in the station directory, in any case:
// QVRX.INI and QVRX.EXT (with the names of their temporary and damaged copies), QVRX.LOG,
// QVRX.ADI, QVRX.USR and its working copies, QVRX.CON, QVRX.CTX, QVRX.RMI, QVRX.RMH, TNC.INI,
// TNC.EXI, HOSTMODE.HLP, SESSION0..4.SAV (and .BAK, .$$$), EDTX0..4.$$$.
bool IsStationFileName(std::string_view name);

// The file of the program's own that a capture writing, replacing or backing up `path` would
// hit, by its name as `path` spells it; empty when there is none. Besides the station files in
// the current directory (however the capture directory names that directory) it counts the
// open logfiles and captures of every channel, the files being sent, the editor's file and the
// connect-text file. Two names are one file when they are the same file on disk, or when they
// name the same directory and differ at most in case.
std::string ProgramFileAt(const ProgramState& state, const std::string& path);

// A capture directory that is still missing and is the default `defaultDir` (a subfolder of
// the station directory) is created; any other directory is left as it is.
void PrepareCaptureDir(const std::string& dir, const char* defaultDir);

}  // namespace qvrx
