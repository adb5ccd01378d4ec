// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kv {

class StreamingFile;

// Writes a ZIP archive of stored (uncompressed) entries into a file. Each entry takes a 30-byte local header
// and a 46-byte central directory record, each followed by its path, with no extra field, no data descriptor
// and no comment; the archive ends in a 22-byte end record. After every added entry the file holds a
// complete archive (central directory and end record written), so its size is known while entries are still
// being added. Entries and the archive stay below 4 GiB (no Zip64). Failures throw PlatformError.
class StoredZipWriter {
public:
    // Returns `length` bytes of the entry's data from `position` (only the first `length` are used; fewer is
    // a failure). Called in order with chunks of at most chunkSize bytes.
    using DataProvider = std::function<QByteArrayView(qint64 position, qint64 length)>;
    static constexpr qint64 chunkSize = 16384;
    static constexpr qint64 localHeaderSize = 30;
    static constexpr qint64 centralRecordSize = 46;
    static constexpr qint64 endRecordSize = 22;

    // Starts an archive at the file's current position (normally an empty file).
    explicit StoredZipWriter(StreamingFile& file);

    // Appends a regular file (permissions 0644) of `size` bytes. `modified` is stored in DOS form, local time.
    void addEntry(const QString& path, qint64 size, const DataProvider& provider,
                  const QDateTime& modified = QDateTime::currentDateTime());
    // The same with data in memory.
    void addEntry(const QString& path, const QByteArray& data, const QDateTime& modified = QDateTime::currentDateTime());
    // An entry of `size` zero bytes, written from one shared block, its checksum worked out without reading
    // them: padding of any length costs one block of memory and no checksum pass.
    void addZeroEntry(const QString& path, qint64 size, const QDateTime& modified = QDateTime::currentDateTime());

    // The archive's size on completion of the entries so far.
    qint64 size() const;
    // What one stored entry adds to an archive.
    static qint64 entryOverhead(const QString& path);

private:
    struct Entry {
        QByteArray path;
        quint32 crc = 0;
        quint32 size = 0;
        quint16 dosTime = 0;
        quint16 dosDate = 0;
        quint32 localHeaderOffset = 0;
    };
    // Writes the entry's local header (checksum 0) at the end of the entries; returns the new entry.
    Entry beginEntry(const QString& path, qint64 size, const QDateTime& modified);
    // Mends the checksum in the local header, records the entry and writes the central directory after it.
    void finishEntry(Entry entry, quint32 crc);
    void writeCentralDirectory();

    StreamingFile& m_file;
    qint64 m_start = 0;
    qint64 m_centralDirectoryOffset = 0; // where the next entry's local header goes
    QList<Entry> m_entries;
};

} // namespace kv
