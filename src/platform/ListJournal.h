// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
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
//
// A store that is there but cannot be opened or read (no permission, no descriptors left, a folder in its
// place) is never taken for an empty one: it is left exactly as it is, and nothing is written over it until a
// later read succeeds. A store behind a symbolic link (as dotfile managers keep them) is read and written
// through the link, which stays a link. A link may lead anywhere, though (a person's notes, a system file): a
// file behind it is written over or removed only while it holds a list, and setting a store aside moves the
// link itself, never the file it leads to.
class ListJournal {
public:
    virtual ~ListJournal() = default;

    struct Contents {
        QList<JournalRecord> records;
        // Reading stopped early at a record that is incomplete or not as it was written.
        bool torn = false;
        // ... and what stopped it is not what a write cut short leaves (the start of a record and nothing after
        // it): bytes that are no record, or a whole record whose checksum fails. Something damaged the store.
        bool damaged = false;
        // Bytes of the stored form up to the end of the last whole record.
        qint64 wholeSize = 0;
    };
    // What is stored, up to the first record that is not whole; nothing when nothing is stored, or when what is
    // stored cannot be read (unreadable() then says why).
    virtual std::optional<Contents> read() = 0;
    // The same, handing each whole record to `visit` as it is read instead of keeping them all: a long store
    // costs one record's memory. The contents returned hold no records.
    virtual std::optional<Contents> readEach(const std::function<void(const JournalRecord&)>& visit);
    // Why the last read found nothing although a list may be stored (it could not be opened or read), in the
    // system's words; empty when it was read or nothing is stored. While it is set nothing is written.
    virtual QString unreadable() const { return {}; }
    // Why the list the last read found may not be written (a read-only file), in the system's words; empty
    // when it may. While it is set nothing is written.
    virtual QString readOnly() const { return {}; }
    // Moves what is stored out of the way, beside it under a name of its own, to be kept for the person (a list
    // that could not be read); the next rewrite starts a new store. Behind a link, the link is moved and the file
    // it leads to stays as and where it is. The name it now has; nothing when it could not be moved (lastError
    // says why), and then nothing is written over it until a later read.
    virtual std::optional<QString> setAside() { return std::nullopt; }
    // Where the list is stored, for messages that name it.
    virtual QString location() const { return {}; }
    // When that place is a symbolic link: the file the last read found it leads to (through every link on the
    // way); empty otherwise.
    virtual QString linkedFile() const { return {}; }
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
// The same, handing each whole record to `visit` instead of keeping it.
ListJournal::Contents parseEach(const QByteArray& bytes, const std::function<void(const JournalRecord&)>& visit);

// Reads a stored form that arrives in pieces (a long file read a part at a time): the whole records at the
// front of what has arrived are handed out one by one, and the bytes they took are let go.
class RecordReader {
public:
    // `storedSize` is the size of the whole stored form, so that a record said to run past its end is told
    // apart from one whose bytes have not arrived yet.
    explicit RecordReader(qint64 storedSize) : m_storedSize(storedSize) {}
    enum class Step { Record, NeedMore, End };
    // Adds bytes that follow those given before.
    void feed(const char* data, qsizetype size);
    // The next whole record into `record` (Record); NeedMore when the bytes given so far end inside it; End when
    // the stored form ends here or reading cannot go on (contents() says whether it was torn or damaged).
    Step next(JournalRecord& record);
    // How reading went so far (no records).
    const ListJournal::Contents& contents() const { return m_contents; }

private:
    void stop(bool damaged);
    QByteArray m_buffer;
    qsizetype m_at = 0;      // where the next record begins in m_buffer
    qint64 m_consumed = 0;   // stored bytes before m_buffer
    qint64 m_storedSize = 0;
    bool m_headerRead = false;
    bool m_stopped = false;
    ListJournal::Contents m_contents;
};
} // namespace journalformat

// A journal in the file at `path` (its folder is made on the first write). Writers in several processes may
// share the file: each append checks, under a lock, that the file is still the one it last read or wrote.
std::unique_ptr<ListJournal> openFileJournal(const QString& path);

// The stored bytes of a journal kept in memory, shared by every journal opened over it.
struct MemoryJournalBytes {
    std::optional<QByteArray> bytes;
    quint64 version = 0; // counts the writes, so a journal can tell another one wrote in between
    qint64 bytesWritten = 0;
    // For tests of stores that cannot be opened (the system's reason), or only read.
    QString unreadable;
    QString readOnly;
    // What was set aside, in order.
    QList<QByteArray> setAside;
};
std::unique_ptr<ListJournal> openMemoryJournal(std::shared_ptr<MemoryJournalBytes> stored);

} // namespace kv
