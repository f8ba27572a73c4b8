// Folder and path helpers with the program's error classes.
#pragma once

#include <string>

namespace rtl {

// The process's working folder as the system reports it (no trailing
// separator except at the root "/").
std::string currentFolder();

// Joins a folder and a name with one separator (a root gives "//name", the
// same doubling a drive root gives on other systems).
std::string joinPath(const std::string& folder, const std::string& name);

// The absolute form of `path` against the current folder, not normalised.
std::string absolutePath(const std::string& path);

} // namespace rtl
