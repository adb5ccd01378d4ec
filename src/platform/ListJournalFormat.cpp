// SPDX-License-Identifier: MIT
// The stored form of a list's records, read and written the same way by every journal.
#include "platform/ListJournal.h"

#include <QByteArrayView>

#include <algorithm>
#include <zlib.h>

namespace kv {

namespace journalformat {
namespace {

constexpr qsizetype longestRecordHeader = 40;

quint32 checksum(char kind, const QByteArray& payload) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(&kind), 1);
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size())));
}

// Digits only: no sign, space or base prefix, which no writer puts there.
bool readDecimal(const QByteArray& text, qint64& value) {
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
        value = value * 10 + (digit - '0');
    }
    return true;
}

} // namespace

QByteArray header() { return QByteArrayLiteral("KVLIST 1\n"); }

QByteArray frame(const QList<JournalRecord>& records) {
    QByteArray bytes;
    for (const JournalRecord& record : records) {
        bytes += record.kind;
        bytes += ' ';
        bytes += QByteArray::number(record.payload.size());
        bytes += ' ';
        bytes += QByteArray::number(checksum(record.kind, record.payload), 16).rightJustified(8, '0');
        bytes += '\n';
        bytes += record.payload;
        bytes += '\n';
    }
    return bytes;
}

void RecordReader::feed(const char* data, qsizetype size) {
    // What was handed out already is let go before more arrives.
    if (m_at > 0) {
        m_consumed += m_at;
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    m_buffer.append(data, size);
}

void RecordReader::stop(bool damaged) {
    m_stopped = true;
    m_contents.torn = true;
    m_contents.damaged = damaged;
}

RecordReader::Step RecordReader::next(JournalRecord& record) {
    if (m_stopped)
        return Step::End;
    const qsizetype have = m_buffer.size() - m_at;
    const qint64 left = m_storedSize - (m_consumed + m_at); // bytes of the stored form from here on
    if (!m_headerRead) {
        const QByteArray expected = header();
        if (have < expected.size() && have < left)
            return Step::NeedMore;
        if (left == 0) {
            m_stopped = true; // nothing stored at all: no records, nothing torn
            return Step::End;
        }
        if (have < expected.size() || m_buffer.mid(m_at, expected.size()) != expected) {
            stop(true);
            return Step::End;
        }
        m_at += expected.size();
        m_headerRead = true;
        m_contents.wholeSize = m_consumed + m_at;
        return next(record);
    }
    if (left <= 0) {
        m_stopped = true;
        return Step::End;
    }
    const qsizetype found =
        QByteArrayView(m_buffer).sliced(m_at, std::min(have, longestRecordHeader + 1)).indexOf('\n');
    const qsizetype lineEnd = found < 0 ? -1 : m_at + found;
    if (lineEnd < 0) {
        if (have > longestRecordHeader) {
            stop(true); // no record's first line is that long
            return Step::End;
        }
        if (have < left)
            return Step::NeedMore;
        stop(false); // the store ends inside a record's first line: a write cut short
        return Step::End;
    }
    const QList<QByteArray> fields = m_buffer.mid(m_at, lineEnd - m_at).split(' ');
    qint64 length = -1;
    bool crcOk = false;
    const quint32 crc = fields.size() == 3 && fields[2].size() == 8 ? fields[2].toUInt(&crcOk, 16) : 0;
    if (fields.size() != 3 || fields[0].size() != 1 || !readDecimal(fields[1], length) || !crcOk) {
        stop(true);
        return Step::End;
    }
    const qsizetype payloadAt = lineEnd + 1;
    // A record said to run past the end of the store is one a write cut short, whatever length it names.
    if (length + 1 > left - (payloadAt - m_at)) {
        stop(false);
        return Step::End;
    }
    if (m_buffer.size() < payloadAt + length + 1)
        return Step::NeedMore;
    if (m_buffer.at(payloadAt + length) != '\n') {
        stop(true);
        return Step::End;
    }
    record.kind = fields[0].at(0);
    record.payload = m_buffer.mid(payloadAt, length);
    if (checksum(record.kind, record.payload) != crc) {
        stop(true);
        return Step::End;
    }
    m_at = payloadAt + length + 1;
    m_contents.wholeSize = m_consumed + m_at;
    return Step::Record;
}

ListJournal::Contents parseEach(const QByteArray& bytes, const std::function<void(const JournalRecord&)>& visit) {
    RecordReader reader(bytes.size());
    reader.feed(bytes.constData(), bytes.size());
    JournalRecord record;
    while (reader.next(record) == RecordReader::Step::Record)
        visit(record);
    return reader.contents();
}

ListJournal::Contents parse(const QByteArray& bytes, qint64* goodSize) {
    QList<JournalRecord> records;
    ListJournal::Contents contents = parseEach(bytes, [&records](const JournalRecord& record) { records.append(record); });
    contents.records = std::move(records);
    if (goodSize)
        *goodSize = contents.wholeSize;
    return contents;
}

} // namespace journalformat

} // namespace kv
