// File and folder helpers with the program's error classes.
#pragma once

#include "rtl/Bytes.h"

#include <string>

namespace rtl {

// The process's working folder as the system reports it (no trailing
// separator except at the root "/").
std::string currentFolder();

// Joins a folder and a name with one separator (a root gives "//name", the
// same doubling a drive root gives on other systems).
std::string joinPath(const std::string& folder, const std::string& name);

// Reads the whole file at `path` (absolute, or relative to the current
// folder), to its end even when its size says less (/proc files say 0). A
// missing file, a folder, anything but a regular file (a FIFO, a socket, a
// device: refused before it is opened, never waited on) or an unreadable file
// raises EFOpenError "ファイル <full path> は開けません。 <reason> ". The buffer
// is allocated once at the file's size and not initialised before the read.
Bytes readWholeFile(const std::string& path);

// The absolute form of `path` against the current folder, not normalised.
std::string absolutePath(const std::string& path);

} // namespace rtl
