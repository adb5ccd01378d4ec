// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

// One record of a list's store: a kind the list gives it, and its bytes.
struct JournalRecord {
    char kind = 0;
    QByteArray payload;
};

// The store of one long list, kept apart from the other settings so that saving a change to the list costs the
// change and not the list: records that are only ever added at the end, and, now and then, replaced all at
// once by fewer (what they come to). Each record is framed with its length and a checksum, so a record that a
// kill or a power cut left incomplete is told apart from a whole one: reading stops there, and what was whole
// before it is what is stored.
class ListJournal {
public:
    virtual ~ListJournal() = default;

    struct Contents {
        QList<JournalRecord> records;
        // Reading stopped early at a record that is incomplete or not as it was written.
        bool torn = false;
    };
    // What is stored, up to the first record that is not whole; nothing when nothing is stored.
    virtual std::optional<Contents> read() = 0;
    // Adds the records at the end. False, with nothing added, when the store changed since this journal last
    // read or wrote it (another process wrote the list) or cannot be written: the caller then writes its whole
    // list again with rewrite.
    virtual bool append(const QList<JournalRecord>& records) = 0;
    // Replaces everything stored by these records, in one step that a kill cannot leave half done. False when
    // it cannot be written; what was stored stays.
    virtual bool rewrite(const QList<JournalRecord>& records) = 0;
    // Makes what was appended so far safe from a power cut too (a kill cannot undo an append that returned).
    // False when the store cannot say it did.
    virtual bool sync() { return true; }
    virtual void remove() = 0;
    // Why the last append or rewrite failed, in the system's words.
    virtual QString lastError() const { return {}; }

    // Bytes this journal has written so far: what saving costs.
    qint64 bytesWritten() const { return m_bytesWritten; }

protected:
    qint64 m_bytesWritten = 0;
};

// The stored form of records: a header line, then each record as "<kind> <length> <crc32>\n<payload>\n".
namespace journalformat {
QByteArray header();
QByteArray frame(const QList<JournalRecord>& records);
// Whole records of a stored form (which must begin with the header; any other bytes read as torn); `goodSize` is
// set to the bytes up to the end of the last whole record.
ListJournal::Contents parse(const QByteArray& bytes, qint64* goodSize = nullptr);
} // namespace journalformat

// A journal in the file at `path` (its folder is made on the first write). Writers in several processes may
// share the file: each append checks, under a lock, that the file is still the one it last read or wrote.
std::unique_ptr<ListJournal> openFileJournal(const QString& path);

// The stored bytes of a journal kept in memory, shared by every journal opened over it.
struct MemoryJournalBytes {
    std::optional<QByteArray> bytes;
    quint64 version = 0; // counts the writes, so a journal can tell another one wrote in between
    qint64 bytesWritten = 0;
};
std::unique_ptr<ListJournal> openMemoryJournal(std::shared_ptr<MemoryJournalBytes> stored);

} // namespace kv
