// SPDX-License-Identifier: MIT
// Batch generation of the dummy tool's model: which settings admit a batch, the names of its files, and the
// loop that writes them one after another on the job pool.
#include "dummy/DummyFileViewModel.h"

#include "dummy/DummyFileViewModelNaming.h"
#include "dummy/DummyFileError.h"
#include "platform/Localization.h"
#include "workflows/Jobs.h"

#include <QDir>
#include <QFile>
#include <QPromise>

#include <algorithm>
#include <sys/stat.h>

namespace kv {

using dummynames::added;
using dummynames::multiplied;
using dummynames::NamePattern;
using dummynames::parseNumber;

namespace {

std::optional<std::int64_t> positive(std::optional<std::int64_t> number) {
    return number && *number > 0 ? number : std::nullopt;
}

bool inRange(std::optional<std::int64_t> number, std::int64_t low, std::int64_t high) {
    return number && *number >= low && *number <= high;
}

// The names of one kind and format (dummynames::imageNamePattern, dummynames::documentNamePattern).
NamePattern namePatternFor(DummyFileType kind, DummyDocumentFormat document, DummyImageFormat image,
                           std::optional<std::int64_t> byteCount, std::optional<std::int64_t> rows,
                           std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
    return kind == DummyFileType::Image ? dummynames::imageNamePattern(image, width, height)
                                        : dummynames::documentNamePattern(document, byteCount, rows);
}

} // namespace

std::optional<DummySettingsProblem> DummyFileViewModel::settingsProblem() const {
    using Field = DummySettingsProblem::Field;
    if (m_fileType == DummyFileType::Image) {
        if (!inRange(parseNumber(m_imageWidth), 1, maxImageSide) || !inRange(parseNumber(m_imageHeight), 1, maxImageSide))
            return DummySettingsProblem{Field::Dimensions, L("dummy_invalid_dimensions_hint")};
    } else if (usesSchema(m_documentFormat)) {
        if (!inRange(parseNumber(m_numberOfRows), 1, maxRows))
            return DummySettingsProblem{Field::Rows, L("dummy_invalid_rows_hint")};
    } else if (!inRange(parseNumber(m_fileSize), 1, maxFileSize)) {
        return DummySettingsProblem{Field::FileSize, L("dummy_invalid_size_hint")};
    }
    if (m_numberOfFiles < 1 || m_numberOfFiles > maxNumberOfFiles)
        return DummySettingsProblem{Field::NumberOfFiles, L("dummy_invalid_number_of_files_hint")};
    return std::nullopt;
}

QString DummyFileViewModel::fileName(std::int64_t number, std::int64_t paddingBound,
                                     std::optional<std::int64_t> byteCount, std::optional<std::int64_t> rowCount,
                                     std::optional<std::int64_t> width, std::optional<std::int64_t> height) const {
    return namePatternFor(m_fileType, m_documentFormat, m_imageFormat, byteCount, rowCount, width, height)
        .name(number, paddingBound);
}

std::int64_t DummyFileViewModel::highestExistingIndex(const QString& folder) const {
    std::optional<std::int64_t> byteCount;
    if (const std::optional<std::int64_t> size = positive(parseNumber(m_fileSize)))
        byteCount = multiplied(*size, byteFactor(m_fileSizeUnit));
    const NamePattern pattern =
        namePatternFor(m_fileType, m_documentFormat, m_imageFormat, byteCount, positive(parseNumber(m_numberOfRows)),
                       positive(parseNumber(m_imageWidth)), positive(parseNumber(m_imageHeight)));
    return dummynames::highestNumberIn(folder, pattern);
}

void DummyFileViewModel::setSizeRefusal(std::optional<DummySettingsProblem> refusal) {
    if (!refusal && !m_sizeRefusal)
        return;
    m_sizeRefusal = std::move(refusal);
    Q_EMIT sizeRefusalChanged();
}

void DummyFileViewModel::setGenerating(bool generating) {
    if (generating == m_isGenerating)
        return;
    m_isGenerating = generating;
    Q_EMIT isGeneratingChanged();
}

QFuture<void> DummyFileViewModel::generateFiles() {
    if (m_isGenerating)
        return QtFuture::makeReadyFuture();
    setGenerating(true);
    const std::optional<QString> folder = effectiveOutputFolder();
    if (!canGenerate() || !folder) {
        setGenerating(false);
        return QtFuture::makeReadyFuture();
    }
    // A folder that cannot be made shows up as each file's own write failure.
    QDir().mkpath(*folder);
    m_batch = std::make_unique<Batch>();
    m_batch->promise.start();
    m_batch->folder = *folder;
    m_batch->start = highestExistingIndex(*folder);
    m_batch->count = m_numberOfFiles;
    QFuture<void> future = m_batch->promise.future();
    writeNextFile();
    return future;
}

void DummyFileViewModel::writeNextFile() {
    while (m_batch && m_batch->index < m_batch->count) {
        // Every file reads the settings as they are now: they stay editable while the batch waits.
        const DummyFileType kind = m_fileType;
        const bool rowDocument = kind == DummyFileType::Document && usesSchema(m_documentFormat);
        const bool sizedDocument = kind == DummyFileType::Document && !rowDocument;

        std::optional<std::int64_t> byteCount;
        if (sizedDocument)
            if (const std::optional<std::int64_t> size = positive(parseNumber(m_fileSize)))
                byteCount = multiplied(*size, byteFactor(m_fileSizeUnit));
        const std::optional<std::int64_t> rows = rowDocument ? parseNumber(m_numberOfRows) : std::nullopt;
        const std::optional<std::int64_t> width = kind == DummyFileType::Image ? parseNumber(m_imageWidth) : std::nullopt;
        const std::optional<std::int64_t> height = kind == DummyFileType::Image ? parseNumber(m_imageHeight) : std::nullopt;

        const NamePattern pattern =
            namePatternFor(kind, m_documentFormat, m_imageFormat, byteCount, rows, width, height);

        // A number near the top of the 64-bit range (from a name in the folder) leaves no number to give.
        const std::optional<std::int64_t> offset = added(m_batch->index + 1, m_batch->skipped);
        std::int64_t number = 0;
        const bool numbered = offset && !__builtin_add_overflow(m_batch->start, *offset, &number);
        const std::int64_t bound =
            numbered ? std::max(added(m_batch->start, m_numberOfFiles).value_or(number), number) : 0;

        FileItem entry;
        entry.name = numbered ? pattern.name(number, bound) : pattern.prefix() + QLatin1Char('.') + pattern.extension;
        entry.path = QDir(m_batch->folder).filePath(entry.name);
        entry.sourceURLPath = entry.path;
        entry.size = 0;
        entry.status = ProcessingStatus::processing();
        const QUuid id = entry.id;
        m_list.append(entry);
        saveFiles();

        QString refusal;
        DummyFileRequest request;
        request.kind = kind;
        if (!numbered) {
            refusal = L("error_dummy_no_free_number");
        } else if (kind == DummyFileType::Image) {
            if (!positive(width) || !positive(height)) {
                refusal = L("error_dummy_invalid_dimensions");
            } else {
                // Sides beyond what an int holds are refused by the writer's own range check.
                request.image.width = int(std::min<std::int64_t>(*width, maxImageSide + 1));
                request.image.height = int(std::min<std::int64_t>(*height, maxImageSide + 1));
                request.image.format = m_imageFormat;
                request.image.background = m_backgroundColor;
            }
        } else if (rowDocument) {
            if (!inRange(rows, 1, maxRows)) {
                refusal = L("error_dummy_invalid_rows");
            } else {
                request.document.format = m_documentFormat;
                request.document.rowCount = rows;
                request.document.schema = m_documentSchema.fields.isEmpty()
                                              ? DocumentSchema::defaultSchema(m_documentFormat)
                                              : m_documentSchema;
            }
        } else if (!byteCount) {
            refusal = L("error_dummy_invalid_size");
        } else {
            request.document.format = m_documentFormat;
            request.document.targetSize = byteCount;
        }
        if (!refusal.isEmpty()) {
            m_list.update(id, [&refusal](FileItem& item) { item.status = ProcessingStatus::failed(refusal); });
            saveFiles();
            ++m_batch->index;
            Q_EMIT fileFinished(id);
            continue;
        }

        DummyOutputTarget target;
        target.folder = m_batch->folder;
        target.number = number;
        target.fileName = [pattern, bound](qint64 n) { return pattern.name(n, std::max<std::int64_t>(bound, n)); };
        m_batch->askedNumber = target.number;
        runJob(this, [writer = m_writer, request, target] { return writer->write(request, target); },
               [this, id](const JobOutcome<DummyFileResult>& outcome) { fileWritten(id, outcome); });
        return;
    }
    finishBatch();
}

void DummyFileViewModel::fileWritten(const QUuid& id, const JobOutcome<DummyFileResult>& outcome) {
    if (!m_batch)
        return;
    ++m_batch->index;
    if (outcome.result && outcome.result->number > m_batch->askedNumber)
        m_batch->skipped += outcome.result->number - m_batch->askedNumber;
    // The entry may have left the list while its file was written; then the result is dropped.
    if (m_list.indexOf(id) >= 0) {
        if (outcome.result) {
            const QString path = outcome.result->path;
            struct stat st {};
            const bool readable = ::stat(QFile::encodeName(path).constData(), &st) == 0;
            m_list.update(id, [&](FileItem& item) {
                if (!readable) {
                    item.status = ProcessingStatus::failed(L("error_dummy_cannot_read_file"));
                    return;
                }
                // A taken name moved the file on to a later number; the entry follows it.
                item.name = QFileInfo(path).fileName();
                item.path = path;
                item.sourceURLPath = path;
                item.outputPath = path;
                item.outputSize = std::int64_t(st.st_size);
                item.status = ProcessingStatus::completed();
            });
        } else {
            const QString message = outcome.errorMessage;
            m_list.update(id, [&message](FileItem& item) { item.status = ProcessingStatus::failed(message); });
            // The smallest document depends on the writer's own text, so only the writer can tell; the panel
            // then says so beside the size.
            if (message == DummyFileError(DummyFileError::Case::TargetSizeTooSmall).message())
                setSizeRefusal(DummySettingsProblem{DummySettingsProblem::Field::FileSize, message});
        }
        saveFiles();
    }
    Q_EMIT fileFinished(id);
    writeNextFile();
}

void DummyFileViewModel::finishBatch() {
    std::unique_ptr<Batch> batch = std::move(m_batch);
    setGenerating(false);
    if (batch)
        batch->promise.finish();
}

} // namespace kv
