// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mimicore {

// Where the locale files are looked for. Fixed values for the application; an embedding program (or a test)
// may change the variables before the first lookup, and every file search reads them afresh.
struct Config {
    static inline const std::string baseLocale = "en";
    static inline const std::string localeFileExtension = "json";
    static inline std::string localesSubdirectory = "Resources/Locales";
    static inline std::string extraSubdirectory;
    // When not empty, the locale file is read from this directory instead of the resource bundle.
    static inline std::string overrideDirectory;
};

// The application's resource folders, in search order: the folders that hold "Mimicore_Mimicore.bundle" and
// "MimicoreOverride.bundle". Without a call to setResourceDirectories they are <exe dir>/Resources, then
// <exe dir>/../share/kestrovane, the same folders the application's own resource lookup uses.
std::vector<std::filesystem::path> resourceDirectories();
void setResourceDirectories(std::vector<std::filesystem::path> directories);

} // namespace mimicore
