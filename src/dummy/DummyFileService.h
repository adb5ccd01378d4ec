// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileError.h"
#include "dummy/DummyImageFormat.h"
#include "platform/SafeWrite.h"
#include "schema/DocumentSchema.h"
#include "schema/DummyDocumentFormat.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class DummyDocumentGenerator;
class DummyImageGenerator;

// Where one generated file goes. A generated file never replaces anything: it is written complete under a
// hidden temporary name in `folder` and only then given its name; when the name for `number` is taken (by a
// file, a folder or anything else, also one that appeared while the file was written), the name for the next
// number is tried.
struct DummyOutputTarget {
    QString folder;
    qint64 number = 1;
    // The file name (no folder) for a number; called with `number`, then with later numbers while names are
    // taken. Runs on the writer's thread, so it must hold values only.
    std::function<QString(qint64 number)> fileName;
    // The write(2) the file's contents go through; none for the system's own (tests fill a disk with it).
    SafeWrite::WriteFunction write = {};

    // Exactly this path and no other: a taken name fails with the platform's "File exists".
    static DummyOutputTarget exactly(const QString& path);
};

// One placeholder image: a single colour with its size written in the middle.
struct DummyImageSettings {
    int width = 800;  // pixels, 1 to 10000
    int height = 600; // pixels, 1 to 10000
    DummyImageFormat format = DummyImageFormat::Png;
    QColor background = Qt::white; // its alpha is kept in PNG; JPEG composites it onto white
};

// One document. TXT, DOCX and PDF take a target size; CSV and JSON a row count and a schema with fields.
struct DummyDocumentSettings {
    DummyDocumentFormat format = DummyDocumentFormat::txt;
    std::optional<qint64> targetSize; // bytes, 1 to maxDummyDocumentSize
    std::optional<qint64> rowCount;   // 1 to maxDummyRowCount
    std::optional<DocumentSchema> schema;
};

inline constexpr qint64 maxDummyDocumentSize = 1'048'576'000; // 1000 MiB
inline constexpr qint64 maxDummyRowCount = 1'000'000;
inline constexpr int maxDummyImageSide = 10'000;
// Every DOCX package the writer makes fits in this many bytes, so any target from here on is reached exactly;
// below it the smallest package may not fit.
inline constexpr qint64 minimumDummyDocxTarget = 3000;

// A written file.
struct DummyFileResult {
    QString path;       // absolute path of the complete file
    qint64 number = 0;  // the number its name was made for (later than asked when names were taken)
    qint64 size = 0;    // bytes on disk
};

// The dummy tool's writers: placeholder images and documents. Synchronous; call it from a worker.
// Failures are thrown as DummyFileError: refused settings (invalidDimensions, invalidFileSize,
// targetSizeTooSmall, each saying the limit) before anything touches the disk, and the writers' own failures
// (cannotSaveImage for images, cannotWriteTextFile for documents) naming the user's file and the system's
// reason (a missing or read-only folder, a folder that is a file, a full disk). A failed write leaves no file
// behind, and no file is ever replaced.
//
// Images may be made from any number of threads at once. Documents are made one at a time per service (a
// second call waits for the first), since a document generator keeps its value cache for the one document
// it is writing.
class DummyFileService {
public:
    // Reads the fake-data locale "en"; a missing locale gives empty fake values, never a failure.
    DummyFileService();
    ~DummyFileService();
    DummyFileService(const DummyFileService&) = delete;
    DummyFileService& operator=(const DummyFileService&) = delete;

    DummyFileResult generateImage(const DummyImageSettings& settings, const DummyOutputTarget& target) const;
    DummyFileResult generateDocument(const DummyDocumentSettings& settings, const DummyOutputTarget& target) const;

    DummyImageGenerator& imageGenerator() const { return *m_imageGenerator; }
    DummyDocumentGenerator& documentGenerator() const { return *m_documentGenerator; }

private:
    std::unique_ptr<DummyImageGenerator> m_imageGenerator;
    std::unique_ptr<DummyDocumentGenerator> m_documentGenerator;
};

} // namespace kv
