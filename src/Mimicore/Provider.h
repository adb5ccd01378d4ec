// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace mimicore {

// The directory of the resource bundle "Mimicore_Mimicore.bundle", found once per process among the
// application's resource folders; empty when there is none.
const std::optional<std::filesystem::path>& resourceBundle();

// Reads locale files and keeps the bytes of every file it read.
class Provider {
public:
    // The bytes of a locale's file, or nothing when it cannot be found or read.
    std::optional<std::string> localeData(const std::string& locale);
    void storeLocaleData(const std::string& locale, std::string bytes);

    const std::map<std::string, std::string>& translations() const { return m_translations; }

private:
    std::map<std::string, std::string> m_translations;
};

} // namespace mimicore
