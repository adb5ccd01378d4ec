// SPDX-License-Identifier: MIT
#include "platform/StoredZipWriter.h"

#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"

#include <zlib.h>

#include <cerrno>

namespace kv {
namespace {

constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
// Version 1.0 is enough to extract entries that are stored, not compressed, which is the only
// method written here.
constexpr quint16 versionNeeded = 10;              // 1.0: stored entries
// The high byte 3 marks the maker as Unix, so readers take the upper 16 bits of the external
// attributes as a mode.
constexpr quint16 versionMadeBy = (3 << 8) | 20;   // Unix, 2.0
// Regular file, mode 0644, placed in the upper 16 bits of the external attributes, where Unix
// modes go.
constexpr quint32 regularFileAttributes = 0100644u << 16;
// Sizes and offsets are 32-bit fields without Zip64, so every size and offset must stay below this
// value.
constexpr qint64 zipLimit = 0xFFFFFFFFll;
constexpr qint64 writeBuffer = 1 << 20;

class LittleEndian {
public:
    LittleEndian& u16(quint16 v) { m_bytes.append(char(v & 0xff)).append(char(v >> 8)); return *this; }
    LittleEndian& u32(quint32 v) { return u16(quint16(v & 0xffff)).u16(quint16(v >> 16)); }
    LittleEndian& bytes(const QByteArray& b) { m_bytes.append(b); return *this; }
    const QByteArray& data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// DOS times hold 1980 to 2107 in two-second steps; times outside are clamped to those ends.
void toDos(const QDateTime& when, quint16& time, quint16& date) {
    QDateTime local = when.toLocalTime();
    if (local.date().year() < 1980)
        local = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    else if (local.date().year() > 2107)
        local = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    // Year minus 1980 goes in bits 9 to 15, month in bits 5 to 8 and day in bits 0 to 4; the
    // clamped 1980-01-01 gives (0<<9)|(1<<5)|1 = 33.
    date = quint16(((local.date().year() - 1980) << 9) | (local.date().month() << 5) | local.date().day());
    // Seconds are halved, so 59 seconds is stored as 29 and reads back as 58.
    time = quint16((local.time().hour() << 11) | (local.time().minute() << 5) | (local.time().second() / 2));
}

[[noreturn]] void tooLarge(const QString& path) {
    throw PlatformError::fromErrno(QStringLiteral("Cannot add \"%1\" to the archive").arg(path), EFBIG);
}

} // namespace

StoredZipWriter::StoredZipWriter(StreamingFile& file)
    : m_file(file), m_start(file.position()), m_centralDirectoryOffset(file.position()) {}

qint64 StoredZipWriter::entryOverhead(const QString& path) {
    // The path is counted twice because it follows both the local header and the central record;
    // the end record is not included.
    return localHeaderSize + centralRecordSize + 2 * path.toUtf8().size();
}

qint64 StoredZipWriter::size() const {
    qint64 central = 0;
    for (const Entry& e : m_entries)
        central += centralRecordSize + e.path.size();
    // The offset minus m_start is every local header and its data so far; adding the central
    // records and the end record gives the finished archive's size.
    return m_centralDirectoryOffset - m_start + central + endRecordSize;
}

void StoredZipWriter::addEntry(const QString& path, const QByteArray& data, const QDateTime& modified) {
    addEntry(path, data.size(), [&data](qint64 position, qint64 length) {
        return QByteArrayView(data).sliced(position, length);
    }, modified);
}

StoredZipWriter::Entry StoredZipWriter::beginEntry(const QString& path, qint64 size, const QDateTime& modified) {
    Entry entry;
    entry.path = path.toUtf8();
    // These limits keep each 32-bit size and offset and each 16-bit path length and entry count in
    // range, before anything is written.
    if (size < 0 || size >= zipLimit || entry.path.size() > 0xFFFF || m_entries.size() >= 0xFFFF ||
        m_centralDirectoryOffset - m_start + entryOverhead(path) + size >= zipLimit)
        tooLarge(path);
    entry.size = quint32(size);
    // Offsets count from m_start, so an archive that begins partway into the file still holds
    // offsets relative to its own start.
    entry.localHeaderOffset = quint32(m_centralDirectoryOffset - m_start);
    toDos(modified, entry.dosTime, entry.dosDate);

    // The checksum is only known after the data, so the local header is written with 0 and mended after.
    LittleEndian header;
    header.u32(localSignature).u16(versionNeeded).u16(0).u16(0).u16(entry.dosTime).u16(entry.dosDate)
        .u32(0).u32(entry.size).u32(entry.size).u16(quint16(entry.path.size())).u16(0).bytes(entry.path);
    // The header goes where the previous central directory began, overwriting it; finishEntry
    // writes a new one after the data.
    m_file.seek(m_centralDirectoryOffset);
    m_file.write(header.data());
    return entry;
}

void StoredZipWriter::finishEntry(Entry entry, quint32 crc) {
    entry.crc = crc;
    const qint64 end = m_file.position();
    LittleEndian crcField;
    crcField.u32(entry.crc);
    // Byte 14 is the CRC field: signature 4, version 2, flags 2, method 2, time 2 and date 2.
    m_file.seek(m_start + entry.localHeaderOffset + 14);
    m_file.write(crcField.data());
    m_file.seek(end);

    // The next entry's local header will overwrite the central directory written here.
    m_centralDirectoryOffset = end;
    m_entries.append(entry);
    writeCentralDirectory();
}

void StoredZipWriter::addEntry(const QString& path, qint64 size, const DataProvider& provider,
                               const QDateTime& modified) {
    const Entry entry = beginEntry(path, size, modified);
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray pending;
    pending.reserve(writeBuffer);
    for (qint64 position = 0; position < size;) {
        const qint64 length = std::min(chunkSize, size - position);
        const QByteArrayView chunk = provider(position, length);
        // This throws before finishEntry, so the entry is never added to m_entries.
        if (chunk.size() < length)
            throw PlatformError(QStringLiteral("Cannot read the data of \"%1\"").arg(path), EIO);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), uInt(length));
        pending.append(chunk.data(), length);
        // Chunks are gathered into writes of about 1 MiB, not one write per 16 KiB chunk.
        if (pending.size() >= writeBuffer) {
            m_file.write(pending);
            pending.clear();
        }
        position += length;
    }
    m_file.write(pending);
    finishEntry(entry, quint32(crc));
}

void StoredZipWriter::addZeroEntry(const QString& path, qint64 size, const QDateTime& modified) {
    static const QByteArray zeros(writeBuffer, '\0');
    static const uLong blockCrc = crc32(0L, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    const Entry entry = beginEntry(path, size, modified);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min(left, writeBuffer);
        m_file.write(zeros.constData(), n);
        // Each full block's checksum is combined from the precomputed blockCrc without reading it
        // again; a 2.5 MiB entry gives two combines and a direct crc32 over the last 512 KiB.
        crc = n == writeBuffer ? crc32_combine(crc, blockCrc, writeBuffer)
                               : crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(n));
        left -= n;
    }
    finishEntry(entry, quint32(crc));
}

void StoredZipWriter::writeCentralDirectory() {
    LittleEndian central;
    for (const Entry& e : m_entries) {
        central.u32(centralSignature).u16(versionMadeBy).u16(versionNeeded).u16(0).u16(0)
            .u16(e.dosTime).u16(e.dosDate).u32(e.crc).u32(e.size).u32(e.size)
            .u16(quint16(e.path.size())).u16(0).u16(0).u16(0).u16(0)
            .u32(regularFileAttributes).u32(e.localHeaderOffset).bytes(e.path);
    }
    const qint64 centralSize = central.data().size();
    // The counts for this disk and for all disks are equal because the archive is never split; the
    // 0xFFFF check keeps them within 16 bits.
    central.u32(endSignature).u16(0).u16(0).u16(quint16(m_entries.size())).u16(quint16(m_entries.size()))
        .u32(quint32(centralSize)).u32(quint32(m_centralDirectoryOffset - m_start)).u16(0);
    m_file.seek(m_centralDirectoryOffset);
    m_file.write(central.data());
}

} // namespace kv
