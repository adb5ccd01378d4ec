// SPDX-License-Identifier: MIT
#include "workflows/OutputFolderSetting.h"

#include "platform/Log.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

// Reads and writes a tool's output folder as a path string in the preferences under the tool's
// key. resolve accepts a stored path only when it is absolute and an existing folder, and writes
// back its cleaned form, so "/a/./b/" is stored again as "/a/b". store removes the key for none
// and keeps an existing folder as its cleaned absolute path.
OutputFolderSetting::OutputFolderSetting(Preferences& preferences, QString key)
    : m_preferences(preferences), m_key(std::move(key)) {}

std::optional<QString> OutputFolderSetting::resolve() const {
    const std::optional<QString> stored = m_preferences.stringValue(m_key);
    if (!stored)
        return std::nullopt;
    const QFileInfo info(*stored);
    // An empty, relative or missing path reads as none but stays stored, so it resolves again once
    // the folder is back.
    if (stored->isEmpty() || !info.isAbsolute() || !info.isDir()) {
        log::line(QStringLiteral("Failed to resolve output folder bookmark: the folder \"%1\" does not exist")
                      .arg(*stored));
        return std::nullopt;
    }
    const QString clean = QDir::cleanPath(*stored);
    if (clean != *stored)
        m_preferences.setString(m_key, clean);
    return clean;
}

void OutputFolderSetting::store(const std::optional<QString>& folder) const {
    if (!folder) {
        m_preferences.remove(m_key);
        return;
    }
    const QFileInfo info(*folder);
    if (!info.isDir()) {
        log::line(QStringLiteral("Failed to save output folder bookmark: the folder \"%1\" does not exist").arg(*folder));
        return;
    }
    m_preferences.setString(m_key, QDir::cleanPath(info.absoluteFilePath()));
}

} // namespace kv
