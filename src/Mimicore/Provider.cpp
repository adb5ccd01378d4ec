// SPDX-License-Identifier: MIT
#include "Mimicore/Provider.h"

#include "Mimicore/Config.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace mimicore {

namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Candidates are searched in order: first the resource directories, then the executable's own
// directory when /proc/self/exe can be read. The first one holding the bundle directory wins, and
// an unreadable link only drops that candidate.
std::optional<fs::path> findBundle() {
    std::vector<fs::path> candidates = resourceDirectories();
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back(executable.parent_path());
    for (const fs::path& directory : candidates) {
        const fs::path bundle = directory / "Mimicore_Mimicore.bundle";
        if (isDirectory(bundle))
            return bundle;
    }
    return std::nullopt;
}

// Nothing is returned when the path is not a regular file, cannot be opened or fails while
// reading, so an empty optional never stands for an empty file.
std::optional<std::string> readWholeFile(const fs::path& path) {
    if (!isFile(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

// The function-local static runs the search once per process, so directories created later are
// never seen.
const std::optional<fs::path>& resourceBundle() {
    static const std::optional<fs::path> bundle = findBundle();
    return bundle;
}

// Cached bytes are returned first, so a storeLocaleData entry or an earlier read always beats the
// files on disk.
std::optional<std::string> Provider::localeData(const std::string& locale) {
    if (const auto found = m_translations.find(locale); found != m_translations.end())
        return found->second;

    const std::string fileName = locale + "." + Config::localeFileExtension;
    std::optional<fs::path> path;
    if (const auto& bundle = resourceBundle()) {
        // The locales subdirectory is checked before the extra one.
        for (const std::string& subdirectory : {Config::localesSubdirectory, Config::extraSubdirectory}) {
            const fs::path candidate = *bundle / subdirectory / fileName;
            if (isFile(candidate)) {
                path = candidate;
                break;
            }
        }
    }
    // A non-empty override directory replaces the bundle path without checking that the file
    // exists; if it is missing, readWholeFile later yields nothing.
    if (!Config::overrideDirectory.empty())
        path = fs::path(Config::overrideDirectory) / fileName;

    // An override bundle in the application's resources wins outright, even when it lacks the file.
    const std::vector<fs::path> directories = resourceDirectories();
    // Only the first resource directory is checked for the override bundle.
    if (!directories.empty()) {
        const fs::path overrideBundle = directories.front() / "MimicoreOverride.bundle";
        if (isDirectory(overrideBundle)) {
            const fs::path candidate = overrideBundle / fileName;
            if (!isFile(candidate))
                return std::nullopt;
            path = candidate;
        }
    }
    if (!path)
        return std::nullopt;

    std::optional<std::string> bytes = readWholeFile(*path);
    // Only a successful read is cached, so a failed locale is searched for again on the next call.
    if (bytes)
        m_translations[locale] = *bytes;
    return bytes;
}

void Provider::storeLocaleData(const std::string& locale, std::string bytes) {
    // This overwrites any bytes already kept for the locale.
    m_translations[locale] = std::move(bytes);
}

} // namespace mimicore
