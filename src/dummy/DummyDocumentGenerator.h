// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DocumentText.h"
#include "dummy/DocxPackage.h"
#include "dummy/DummyFileService.h"
#include "dummy/RecentInstants.h"
#include "schema/DocumentSchema.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

#include "Mimicore/Faker.h"

namespace kv {

class StreamingFile;

// Writes one placeholder document per request: TXT of an exact size, CSV or JSON of a number of rows of fake
// values following a schema, DOCX or PDF of a target size. Documents stream to disk in bounded memory.
//
// One document at a time: the value cache belongs to the document being written, so concurrent requests
// wait for each other (generateDocument holds a lock). Settings are checked before anything touches the disk.
class DummyDocumentGenerator {
public:
    // From this row count on, each field kind's values are drawn from a list made before the first row.
    static constexpr qint64 valueCacheThreshold = 1000;
    static constexpr int valueCacheSize = 5000;
    // The output buffer of CSV and JSON is written out when it passes this.
    static constexpr qint64 outputBufferSize = 16 * 1024 * 1024;

    // `faker` is the source of every fake value and of the DOCX body text.
    explicit DummyDocumentGenerator(std::unique_ptr<mimicore::Faker> faker);
    virtual ~DummyDocumentGenerator();
    DummyDocumentGenerator(const DummyDocumentGenerator&) = delete;
    DummyDocumentGenerator& operator=(const DummyDocumentGenerator&) = delete;

    // Checks the settings, writes the document under a free name of `target` and returns where it went.
    DummyFileResult generateDocument(const DummyDocumentSettings& settings, const DummyOutputTarget& target);

    // The DOCX package parts, built once per generator (the body text and creation time of its first DOCX).
    QList<docx::StructureFile> docxStructureFiles();

    // Field values. csvValue and jsonValue take values from the cache while a large document fills it.
    // Filling stops, throwing PlatformError (ECANCELED, naming `path`), once a quitting process stops writing.
    void prewarmValueCache(const QList<FieldSchema>& fields, const QString& path);
    void clearValueCache() { m_valueCache.clear(); }
    QString cachedValue(FieldDataType kind);
    QString csvValue(const FieldSchema& field, qint64 row);
    DummyJsonValue jsonValue(const FieldSchema& field, qint64 row);
    // A fresh value's CSV text (unquoted) appended to `out` in UTF-8; the only maker of cache entries and of the
    // fresh cells of both writers, which append it straight into the document.
    virtual void appendFakeValue(const FieldSchema& field, qint64 row, mimicore::TextBuffer& out);
    // The same text on its own.
    QString fakeValue(const FieldSchema& field, qint64 row);
    // A fresh value's JSON text appended to `out`: a text quoted and escaped, a number or flag as it is.
    void appendFakeJson(const FieldSchema& field, qint64 row, mimicore::TextBuffer& out);
    // A fresh value in its JSON type.
    virtual DummyJsonValue typedFakeValue(const FieldSchema& field, qint64 row);
    // Turns a cached CSV text back into its kind's JSON type.
    static DummyJsonValue typedCachedValue(const QString& text, FieldDataType kind);
    // A random instant of the last year, and that instant as "yyyy-MM-dd HH:mm:ss" in local time.
    QDateTime randomDate();
    QString randomDateTimeString();

    bool valueCacheIsEmpty() const { return m_valueCache.isEmpty(); }
    QList<FieldDataType> cachedKinds() const { return m_valueCache.keys(); }

protected:
    const mimicore::Faker& faker() const { return *m_faker; }

private:
    DummyFileResult write(const DummyDocumentSettings& settings, const DummyOutputTarget& target);
    DummyFileResult writeTXT(qint64 targetSize, const DummyOutputTarget& target);
    DummyFileResult writeCSV(qint64 rows, const DocumentSchema& schema, const DummyOutputTarget& target);
    DummyFileResult writeJSON(qint64 rows, const DocumentSchema& schema, const DummyOutputTarget& target);
    DummyFileResult writeDOCX(qint64 targetSize, const DummyOutputTarget& target);
    DummyFileResult writePDF(qint64 targetSize, const DummyOutputTarget& target);
    QList<docx::StructureFile> buildDOCXStructureFiles();

    std::unique_ptr<mimicore::Faker> m_faker;
    std::mutex m_documentLock;
    std::mutex m_structureFilesLock;
    std::optional<QList<docx::StructureFile>> m_docxStructureFiles;
    QHash<FieldDataType, QList<QString>> m_valueCache;
    RecentInstants m_recentInstants;
};

} // namespace kv
