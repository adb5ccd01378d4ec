// SPDX-License-Identifier: MIT
#include "workflows/StoredFileList.h"

#include "platform/Log.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace kv {
namespace {

// The kinds of records: the whole list (a JSON array), an entry appended (its object), an entry changed (its
// row, a space, its object).
constexpr char wholeList = 'L';
constexpr char appendedEntry = 'A';
constexpr char changedEntry = 'C';

// Records are folded into the whole list once they outweigh it, but not for a list so short that writing it
// costs about what a record does.
constexpr qint64 smallestFold = 64 * 1024;

// Applies one record to the list; false when it does not fit the list (not as this program writes them).
bool apply(const JournalRecord& record, QList<FileItem>& items) {
    if (record.kind == appendedEntry) {
        std::optional<FileItem> item = decodeFileItem(record.payload);
        if (!item)
            return false;
        items.append(std::move(*item));
        return true;
    }
    if (record.kind == changedEntry) {
        const qsizetype space = record.payload.indexOf(' ');
        bool ok = false;
        const qsizetype row = space > 0 ? record.payload.left(space).toLongLong(&ok) : -1;
        if (!ok || row < 0 || row >= items.size())
            return false;
        std::optional<FileItem> item = decodeFileItem(record.payload.mid(space + 1));
        if (!item || item->id != items[row].id)
            return false;
        items[row] = std::move(*item);
        return true;
    }
    return false;
}

} // namespace

StoredFileList::StoredFileList(Preferences& preferences, QString key)
    : m_journal(preferences.listJournal(key)), m_preferences(preferences), m_key(std::move(key)) {}

StoredFileList::~StoredFileList() = default;

StoredFileList::Reading StoredFileList::read() {
    Reading reading;
    m_wholeListDue = true;
    const std::optional<ListJournal::Contents> contents = m_journal->read();
    if (!contents) {
        // Kept by an earlier version as one value in the preferences: it becomes the list's own store, and the
        // value goes only once that is written (so a kill in between reads it again next time).
        const std::optional<QByteArray> earlier = m_preferences.bytesValue(m_key);
        if (!earlier)
            return reading;
        std::optional<QList<FileItem>> items = decodeFileList(*earlier);
        if (!items) {
            m_preferences.remove(m_key);
            reading.found = Found::Unreadable;
            return reading;
        }
        if (m_journal->rewrite({{wholeList, *earlier}}))
            m_preferences.remove(m_key);
        reading.found = Found::List;
        reading.items = std::move(*items);
        return reading;
    }
    // A value left under the key by a take-over that a kill cut short; the list's own store holds the list.
    if (m_preferences.contains(m_key))
        m_preferences.remove(m_key);

    const QList<JournalRecord>& records = contents->records;
    std::optional<QList<FileItem>> items;
    if (!records.isEmpty() && records.first().kind == wholeList)
        items = decodeFileList(records.first().payload);
    for (qsizetype i = 1; items && i < records.size(); ++i) {
        if (!apply(records[i], *items))
            items.reset();
    }
    if (!items) {
        m_journal->remove();
        reading.found = Found::Unreadable;
        return reading;
    }
    reading.found = Found::List;
    reading.items = std::move(*items);
    return reading;
}

void StoredFileList::replaced(const QList<FileItem>& items) {
    m_encoded = QList<QByteArray>(items.size()); // encoded when next stored
    m_pending.clear();
    m_pendingSize = 0;
    m_wholeListDue = true;
}

void StoredFileList::appended(const FileItem& item) {
    QByteArray encoded = encodeFileItem(item);
    if (!m_wholeListDue) {
        m_pendingSize += encoded.size();
        m_pending.append({appendedEntry, encoded});
    }
    m_encoded.append(std::move(encoded));
}

void StoredFileList::changed(qsizetype row, const FileItem& item) {
    if (row < 0 || row >= m_encoded.size())
        return;
    QByteArray encoded = encodeFileItem(item);
    // Only a change the stored form shows is stored: an entry turning "processing" is stored as pending.
    if (encoded == m_encoded[row])
        return;
    if (!m_wholeListDue) {
        QByteArray payload = QByteArray::number(row) + ' ' + encoded;
        m_pendingSize += payload.size();
        m_pending.append({changedEntry, std::move(payload)});
    }
    m_encoded[row] = std::move(encoded);
}

void StoredFileList::save(const QList<FileItem>& items) {
    if (m_encoded.size() != items.size())
        replaced(items); // told of the changes in another way than it was made: stored whole
    if (m_wholeListDue || m_changesSize + m_pendingSize > std::max(smallestFold, m_wholeListSize)) {
        saveWhole(items);
        return;
    }
    if (m_pending.isEmpty())
        return;
    if (!m_journal->append(m_pending)) {
        saveWhole(items);
        return;
    }
    m_changesSize += m_pendingSize;
    m_pending.clear();
    m_pendingSize = 0;
}

void StoredFileList::saveWhole(const QList<FileItem>& items) {
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (m_encoded[row].isEmpty())
            m_encoded[row] = encodeFileItem(items[row]);
    }
    const QByteArray list = joinEncodedItems(m_encoded);
    if (!m_journal->rewrite({{wholeList, list}})) {
        log::line(QStringLiteral("Failed to save files: ") + m_journal->lastError());
        m_wholeListDue = true;
        return;
    }
    m_wholeListDue = false;
    m_wholeListSize = list.size();
    m_changesSize = 0;
    m_pending.clear();
    m_pendingSize = 0;
}

qint64 StoredFileList::bytesWritten() const { return m_journal->bytesWritten(); }

} // namespace kv
