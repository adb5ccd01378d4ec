// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kv {

class Preferences;

// A tool's chosen output folder, kept under the tool's key as an absolute path. A folder that no longer exists
// reads as unset (the stored value stays, so it comes back when the folder does).
class OutputFolderSetting {
public:
    OutputFolderSetting(Preferences& preferences, QString key);

    // The stored folder when it still exists; a stored path that is not in its clean form is stored again.
    std::optional<QString> resolve() const;
    // Stores the folder, or removes the key for none. A folder that does not exist is not stored (the key keeps
    // what it held).
    void store(const std::optional<QString>& folder) const;

private:
    Preferences& m_preferences;
    QString m_key;
};

} // namespace kv
