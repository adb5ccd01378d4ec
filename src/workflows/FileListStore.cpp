// SPDX-License-Identifier: MIT
#include "workflows/FileListStore.h"

#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/UserFiles.h"

#include <QFileInfo>

namespace kv {

using log::Marker;

FileListStore::FileListStore(Preferences& preferences, QString key, QObject* parent)
    : FileListStore(preferences, std::move(key), Diagnostics::Debug, parent) {}

FileListStore::FileListStore(Preferences& preferences, QString key, Diagnostics diagnostics, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_key(std::move(key)), m_diagnostics(diagnostics) {}

qsizetype FileListStore::indexOf(const QUuid& id) const {
    return m_rows.value(id, -1);
}

std::optional<FileItem> FileListStore::item(const QUuid& id) const {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items[index];
}

void FileListStore::append(FileItem item) {
    const int row = int(m_items.size());
    Q_EMIT aboutToAppend(row);
    if (!m_rows.contains(item.id))
        m_rows.insert(item.id, row);
    m_encoded.append(encodeFileItem(item));
    m_items.append(std::move(item));
    m_unsaved = true;
    Q_EMIT appended(row);
    Q_EMIT changed();
}

bool FileListStore::update(const QUuid& id, const std::function<void(FileItem&)>& change) {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    change(m_items[index]);
    // Only a change the stored form shows needs storing: an entry turning "processing" is stored as pending.
    QByteArray encoded = encodeFileItem(m_items[index]);
    if (encoded != m_encoded[index]) {
        m_encoded[index] = std::move(encoded);
        m_unsaved = true;
    }
    Q_EMIT itemChanged(int(index));
    Q_EMIT changed();
    return true;
}

void FileListStore::replaceAll(QList<FileItem> items) {
    Q_EMIT aboutToReset();
    m_items = std::move(items);
    m_encoded = QList<QByteArray>(m_items.size()); // encoded when next stored
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (!m_rows.contains(m_items[row].id))
            m_rows.insert(m_items[row].id, row);
    }
    m_unsaved = true;
    Q_EMIT reset();
    Q_EMIT changed();
}

void FileListStore::save() {
    // A long list whose jobs start or finish one by one is stored again from the entries' kept forms; nothing is
    // written when the stored form has not changed since the last time.
    if (m_unsaved) {
        for (qsizetype row = 0; row < m_items.size(); ++row) {
            if (m_encoded[row].isEmpty())
                m_encoded[row] = encodeFileItem(m_items[row]);
        }
        m_preferences.setBytes(m_key, joinEncodedItems(m_encoded));
        m_unsaved = false;
    }
    if (debugLines())
        log::debug(Marker::Success, "saveFiles", QStringLiteral("saved %1 file(s)").arg(m_items.size()));
}

QList<FileItem> FileListStore::load() {
    const std::optional<QByteArray> stored = m_preferences.bytesValue(m_key);
    if (!stored) {
        if (debugLines())
            log::debug(Marker::Step, "loadFiles", QStringLiteral("no saved files found"));
        return {};
    }
    std::optional<QList<FileItem>> items = decodeFileList(*stored);
    if (!items) {
        const QString reason = QStringLiteral("the stored list is not a valid file list");
        if (debugLines())
            log::debug(Marker::Failure, "loadFiles", QStringLiteral("failed to decode files: ") + reason);
        else
            log::line(QStringLiteral("Failed to decode files: ") + reason);
        m_preferences.remove(m_key);
        return {};
    }
    if (debugLines())
        log::debug(Marker::Success, "loadFiles", QStringLiteral("loaded %1 file(s)").arg(items->size()));
    return *items;
}

bool FileListStore::validateRestored(const FileItem& item) const {
    // A FIFO, socket or device put in the file's place is gone as far as the list goes: its job would wait on it.
    if (userfiles::isRegularFile(item.path) || (userfiles::exists(item.path) && QFileInfo(item.path).isDir()))
        return true;
    if (debugLines())
        log::debug(Marker::Skipped, "validateRestoredFile",
                   QStringLiteral("file no longer exists: %1 at %2").arg(item.name, item.path));
    return false;
}

FileListStore::Restored FileListStore::restore(const std::function<void(FileItem&)>& refreshPending) {
    const QList<FileItem> stored = load();
    Restored restored;
    restored.storedCount = stored.size();
    if (stored.isEmpty())
        return restored;
    QList<FileItem> kept;
    for (FileItem item : stored) {
        if (item.status.kind() == ProcessingStatus::Kind::Processing)
            item.status = ProcessingStatus::pending();
        const bool pending = item.status.kind() == ProcessingStatus::Kind::Pending;
        if (pending && refreshPending)
            refreshPending(item);
        if (!validateRestored(item))
            continue;
        if (pending)
            restored.pending.append(item);
        kept.append(std::move(item));
    }
    replaceAll(kept);
    if (debugLines())
        log::debug(Marker::Success, "restoreFiles",
                   QStringLiteral("restored %1 file(s), %2 pending").arg(kept.size()).arg(restored.pending.size()));
    return restored;
}

void FileListStore::removeNonExistent(const std::function<bool(const FileItem&)>& keep) {
    const qsizetype before = m_items.size();
    QList<FileItem> remaining;
    for (const FileItem& item : std::as_const(m_items)) {
        if (keep && keep(item)) {
            remaining.append(item);
            continue;
        }
        if (!userfiles::exists(item.path))
            continue;
        if (item.status.kind() == ProcessingStatus::Kind::Completed && item.outputPath
            && !userfiles::exists(*item.outputPath))
            continue;
        remaining.append(item);
    }
    replaceAll(remaining);
    if (remaining.size() != before) {
        log::debug(Marker::Skipped, "removeNonExistentFiles",
                   QStringLiteral("removed %1 non-existent file(s)").arg(before - remaining.size()));
        save();
    }
}

} // namespace kv
