// SPDX-License-Identifier: MIT
// The TXT, CSV and JSON writers of the document generator.
#include "dummy/DummyDocumentGenerator.h"

#include "dummy/DummyOutput.h"
#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"

#include "Mimicore/RandomSource.h"

#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

using Case = DummyFileError::Case;

constexpr qint64 txtLineSize = 1024;
constexpr qint64 txtChunkSize = 16384 * txtLineSize;
constexpr qint64 writeSize = 1 << 20;

// A text document's file: its system failures are reported as the document's own write error, naming the
// user's file.
class TextFile {
public:
    explicit TextFile(const DummyOutputTarget& target) : m_target(target), m_file(open(target)) {}

    void write(QByteArrayView bytes) {
        try {
            m_file->write(bytes);
        } catch (const PlatformError& error) {
            throw writeFailure(Case::CannotWriteTextFile, m_target, error);
        }
    }
    DummyFileResult place() {
        try {
            return placeOutput(*m_file, m_target);
        } catch (const PlatformError& error) {
            throw writeFailure(Case::CannotWriteTextFile, m_target, error);
        }
    }

private:
    static std::unique_ptr<StreamingFile> open(const DummyOutputTarget& target) {
        try {
            return std::make_unique<StreamingFile>(target.folder, target.write);
        } catch (const PlatformError& error) {
            throw writeFailure(Case::CannotWriteTextFile, target, error);
        }
    }
    const DummyOutputTarget& m_target;
    std::unique_ptr<StreamingFile> m_file;
};

// Bytes collected row by row and written out whenever they pass the buffer size, after a whole row. Values are
// appended straight into it (text()). The room is reserved once for the whole document but only touched as rows
// fill it, so a small document does not pay for the room a large one needs.
class RowBuffer {
public:
    explicit RowBuffer(TextFile& file) : m_file(file) {
        m_bytes.room(std::size_t(DummyDocumentGenerator::outputBufferSize + (1 << 20)));
    }
    mimicore::TextBuffer& text() { return m_bytes; }
    RowBuffer& operator<<(QByteArrayView bytes) {
        m_bytes.append(bytes.data(), std::size_t(bytes.size()));
        return *this;
    }
    RowBuffer& operator<<(char c) {
        m_bytes.push_back(c);
        return *this;
    }
    void endRow() {
        if (qint64(m_bytes.size()) > DummyDocumentGenerator::outputBufferSize)
            flush();
    }
    void flush() {
        if (!m_bytes.empty())
            m_file.write(QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size())));
        m_bytes.clear();
    }

private:
    TextFile& m_file;
    mimicore::TextBuffer m_bytes;
};

// The value cache belongs to one document: emptied when it ends, written, failed or stopped by a quit while
// it was being filled.
class ValueCacheScope {
public:
    ValueCacheScope(DummyDocumentGenerator& generator, const DocumentSchema& schema, qint64 rows,
                    const DummyOutputTarget& target)
        : m_generator(generator) {
        if (rows < DummyDocumentGenerator::valueCacheThreshold)
            return;
        try {
            m_generator.prewarmValueCache(schema.fields, intendedPath(target));
        } catch (const PlatformError& error) {
            m_generator.clearValueCache();
            throw writeFailure(Case::CannotWriteTextFile, target, error);
        }
    }
    ~ValueCacheScope() { m_generator.clearValueCache(); }
    ValueCacheScope(const ValueCacheScope&) = delete;
    ValueCacheScope& operator=(const ValueCacheScope&) = delete;

private:
    DummyDocumentGenerator& m_generator;
};

// The cached values of each kind already in their written form, so that a cached cell costs one random pick
// and one copy. A kind's values lie packed in one block, which keeps the random picks close together in
// memory; fields of the same kind share it.
class EncodedValues {
public:
    bool isEmpty() const { return m_ends.empty(); }
    void append(QByteArrayView value) {
        m_bytes.append(value);
        m_ends.push_back(m_bytes.size());
    }
    QByteArrayView pick(mimicore::RandomSource& random) const {
        const size_t i = size_t(random.below(m_ends.size()));
        const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes.constData() + begin, m_ends[i] - begin);
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};

// For each field, its kind's encoded values, or nothing when the kind is not cached.
template <typename Encode>
std::vector<std::shared_ptr<const EncodedValues>> encodeCached(const QHash<FieldDataType, QList<QString>>& cache,
                                                               const QList<FieldSchema>& fields, Encode encode) {
    QHash<FieldDataType, std::shared_ptr<const EncodedValues>> byKind;
    std::vector<std::shared_ptr<const EncodedValues>> encoded;
    for (const FieldSchema& field : fields) {
        const auto cached = cache.constFind(field.dataType);
        if (cached != cache.constEnd() && !byKind.contains(field.dataType)) {
            auto values = std::make_shared<EncodedValues>();
            mimicore::TextBuffer value;
            for (const QString& text : *cached) {
                value.clear();
                encode(text, field.dataType, value);
                values->append(QByteArrayView(value.data(), qsizetype(value.size())));
            }
            byKind.insert(field.dataType, values);
        }
        encoded.push_back(byKind.value(field.dataType));
    }
    return encoded;
}

} // namespace

DummyFileResult DummyDocumentGenerator::writeTXT(qint64 targetSize, const DummyOutputTarget& target) {
    // Lines of 1023 "A" and a line feed; the last one is cut where the size ends.
    QByteArray line(txtLineSize - 1, 'A');
    line += '\n';
    const qint64 chunkSize = std::min(txtChunkSize, (targetSize + txtLineSize - 1) / txtLineSize * txtLineSize);
    const QByteArray chunk = line.repeated(chunkSize / txtLineSize);
    TextFile file(target);
    for (qint64 written = 0; written < targetSize;) {
        // Slices of the chunk, each starting on a line, in writes the kernel takes in stride.
        const qint64 offset = written % chunkSize;
        const qint64 n = std::min({targetSize - written, chunkSize - offset, writeSize});
        file.write(QByteArrayView(chunk).sliced(offset, n));
        written += n;
    }
    return file.place();
}

DummyFileResult DummyDocumentGenerator::writeCSV(qint64 rows, const DocumentSchema& schema,
                                                 const DummyOutputTarget& target) {
    const ValueCacheScope cache(*this, schema, rows, target);
    TextFile file(target);
    RowBuffer buffer(file);
    mimicore::TextBuffer& out = buffer.text();

    // Header names are quoted by the same rule as values, so a comma in a name does not add a column.
    for (qsizetype i = 0; i < schema.fields.size(); ++i) {
        if (i > 0)
            buffer << ',';
        const std::size_t from = out.size();
        documenttext::appendUtf8(schema.fields[i].name, out);
        documenttext::quoteCsvFrom(out, from);
    }
    buffer << '\n';

    const auto encoded =
        encodeCached(m_valueCache, schema.fields, [](const QString& text, FieldDataType, mimicore::TextBuffer& cell) {
            documenttext::appendUtf8(text, cell);
            documenttext::quoteCsvFrom(cell, 0);
        });
    for (qint64 row = 1; row <= rows; ++row) {
        for (qsizetype i = 0; i < schema.fields.size(); ++i) {
            if (i > 0)
                buffer << ',';
            if (const auto& values = encoded[size_t(i)]) {
                buffer << values->pick(faker().random());
                continue;
            }
            // A fresh value goes straight into the document and is quoted there when it needs to be.
            const std::size_t from = out.size();
            appendFakeValue(schema.fields[i], row, out);
            documenttext::quoteCsvFrom(out, from);
        }
        buffer << '\n';
        buffer.endRow();
    }
    buffer.flush();
    return file.place();
}

DummyFileResult DummyDocumentGenerator::writeJSON(qint64 rows, const DocumentSchema& schema,
                                                  const DummyOutputTarget& target) {
    const ValueCacheScope cache(*this, schema, rows, target);
    TextFile file(target);
    RowBuffer buffer(file);

    // Each member's lead, its key escaped once per document: the comma, the double quote, the name and the colon.
    QList<QByteArray> leads;
    for (qsizetype i = 0; i < schema.fields.size(); ++i) {
        mimicore::TextBuffer lead;
        lead.append(i > 0 ? ",\"" : "\"");
        const std::size_t from = lead.size();
        documenttext::appendUtf8(schema.fields[i].name, lead);
        documenttext::escapeJsonFrom(lead, from);
        lead.append("\":");
        leads.append(QByteArray(lead.data(), qsizetype(lead.size())));
    }

    const auto encoded = encodeCached(m_valueCache, schema.fields,
                                      [](const QString& text, FieldDataType kind, mimicore::TextBuffer& value) {
                                          documenttext::appendJsonValue(typedCachedValue(text, kind), value);
                                      });
    buffer << '[';
    for (qint64 row = 1; row <= rows; ++row) {
        if (row > 1)
            buffer << ',';
        buffer << "\n{";
        for (qsizetype i = 0; i < schema.fields.size(); ++i) {
            buffer << leads[i];
            if (const auto& values = encoded[size_t(i)])
                buffer << values->pick(faker().random());
            else
                appendFakeJson(schema.fields[i], row, buffer.text());
        }
        buffer << '}';
        buffer.endRow();
    }
    buffer << "\n]";
    buffer.flush();
    return file.place();
}

} // namespace kv
