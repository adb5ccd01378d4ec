// SPDX-License-Identifier: MIT
// The TXT, CSV and JSON writers of the document generator.
#include "dummy/DummyDocumentGenerator.h"

#include "dummy/DummyOutput.h"
#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"

namespace kv {
namespace {

using Case = DummyFileError::Case;

constexpr qint64 txtLineSize = 1024;
constexpr qint64 txtChunkSize = 16384 * txtLineSize;
constexpr qsizetype cellCapacity = 1024;

// A text document's file: its system failures are reported as the document's own write error.
class TextFile {
public:
    explicit TextFile(const QString& folder) : m_file(open(folder)) {}

    void write(QByteArrayView bytes) {
        try {
            m_file->write(bytes);
        } catch (const PlatformError&) {
            throw DummyFileError(Case::CannotWriteTextFile);
        }
    }
    DummyFileResult place(const DummyOutputTarget& target) {
        try {
            return placeOutput(*m_file, target);
        } catch (const PlatformError&) {
            throw DummyFileError(Case::CannotWriteTextFile);
        }
    }

private:
    static std::unique_ptr<StreamingFile> open(const QString& folder) {
        try {
            return std::make_unique<StreamingFile>(folder);
        } catch (const PlatformError&) {
            throw DummyFileError(Case::CannotWriteTextFile);
        }
    }
    std::unique_ptr<StreamingFile> m_file;
};

// Bytes collected row by row and written out whenever they pass the buffer size, after a whole row.
class RowBuffer {
public:
    explicit RowBuffer(TextFile& file) : m_file(file) { m_bytes.reserve(DummyDocumentGenerator::outputBufferSize); }
    QByteArray& bytes() { return m_bytes; }
    void endRow() {
        if (m_bytes.size() > DummyDocumentGenerator::outputBufferSize)
            flush();
    }
    void flush() {
        if (!m_bytes.isEmpty())
            m_file.write(m_bytes);
        m_bytes.clear();
    }

private:
    TextFile& m_file;
    QByteArray m_bytes;
};

// The value cache belongs to one document: emptied when it ends, written or failed.
class ValueCacheScope {
public:
    ValueCacheScope(DummyDocumentGenerator& generator, const DocumentSchema& schema, qint64 rows)
        : m_generator(generator) {
        if (rows >= DummyDocumentGenerator::valueCacheThreshold)
            m_generator.prewarmValueCache(schema.fields);
    }
    ~ValueCacheScope() { m_generator.clearValueCache(); }
    ValueCacheScope(const ValueCacheScope&) = delete;
    ValueCacheScope& operator=(const ValueCacheScope&) = delete;

private:
    DummyDocumentGenerator& m_generator;
};

} // namespace

DummyFileResult DummyDocumentGenerator::writeTXT(qint64 targetSize, const DummyOutputTarget& target) {
    // Lines of 1023 "A" and a line feed; the last one is cut where the size ends.
    QByteArray line(txtLineSize - 1, 'A');
    line += '\n';
    const qint64 chunkSize = std::min(txtChunkSize, (targetSize + txtLineSize - 1) / txtLineSize * txtLineSize);
    const QByteArray chunk = line.repeated(chunkSize / txtLineSize);
    TextFile file(target.folder);
    for (qint64 left = targetSize; left > 0;) {
        const qint64 n = std::min(left, chunkSize);
        file.write(QByteArrayView(chunk).first(n));
        left -= n;
    }
    return file.place(target);
}

DummyFileResult DummyDocumentGenerator::writeCSV(qint64 rows, const DocumentSchema& schema,
                                                 const DummyOutputTarget& target) {
    const ValueCacheScope cache(*this, schema, rows);
    TextFile file(target.folder);
    RowBuffer buffer(file);
    QString cell;
    cell.reserve(cellCapacity);

    // Header names are quoted by the same rule as values, so a comma in a name does not add a column.
    for (qsizetype i = 0; i < schema.fields.size(); ++i) {
        if (i > 0)
            buffer.bytes() += ',';
        cell.clear();
        documenttext::appendCsvCell(schema.fields[i].name, cell);
        buffer.bytes() += cell.toUtf8();
    }
    buffer.bytes() += '\n';

    for (qint64 row = 1; row <= rows; ++row) {
        for (qsizetype i = 0; i < schema.fields.size(); ++i) {
            if (i > 0)
                buffer.bytes() += ',';
            cell.clear();
            documenttext::appendCsvCell(csvValue(schema.fields[i], row), cell);
            buffer.bytes() += cell.toUtf8();
        }
        buffer.bytes() += '\n';
        buffer.endRow();
    }
    buffer.flush();
    return file.place(target);
}

DummyFileResult DummyDocumentGenerator::writeJSON(qint64 rows, const DocumentSchema& schema,
                                                  const DummyOutputTarget& target) {
    const ValueCacheScope cache(*this, schema, rows);
    TextFile file(target.folder);
    RowBuffer buffer(file);
    QString scratch;
    scratch.reserve(cellCapacity);

    // Each member's key text, escaped once per document: the double quote, the name and the colon.
    QList<QByteArray> keys;
    for (const FieldSchema& field : schema.fields) {
        scratch.clear();
        documenttext::appendJsonEscaped(field.name, scratch);
        keys.append('"' + scratch.toUtf8() + "\":");
    }

    buffer.bytes() += '[';
    for (qint64 row = 1; row <= rows; ++row) {
        if (row > 1)
            buffer.bytes() += ',';
        buffer.bytes() += "\n{";
        for (qsizetype i = 0; i < schema.fields.size(); ++i) {
            if (i > 0)
                buffer.bytes() += ',';
            buffer.bytes() += keys[i];
            documenttext::appendJsonValue(jsonValue(schema.fields[i], row), buffer.bytes(), scratch);
        }
        buffer.bytes() += '}';
        buffer.endRow();
    }
    buffer.bytes() += "\n]";
    buffer.flush();
    return file.place(target);
}

} // namespace kv
