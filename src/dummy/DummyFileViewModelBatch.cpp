// SPDX-License-Identifier: MIT
// Batch generation of the dummy tool's model: which settings admit a batch, the names of its files, and the
// loop that writes them one after another on the job pool.
#include "dummy/DummyFileViewModel.h"

#include "dummy/DummyFileViewModelNaming.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"
#include "platform/TypedNumber.h"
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

namespace {

std::optional<std::int64_t> positive(std::optional<std::int64_t> number) {
    return number && *number > 0 ? number : std::nullopt;
}

bool inRange(std::optional<std::int64_t> number, std::int64_t low, std::int64_t high) {
    return number && *number >= low && *number <= high;
}

// A number setting as the person typed it, read as they meant it ("1,000" in their locale).
std::optional<std::int64_t> typed(const QString& text) { return readTypedWholeNumber(text); }

// The smallest size a document of this format can be asked for, in the unit: a DOCX package needs room for
// its parts.
std::int64_t smallestSize(DummyDocumentFormat format, FileSizeUnit unit) {
    if (format != DummyDocumentFormat::docx)
        return 1;
    const std::int64_t factor = byteFactor(unit);
    return (minimumDummyDocxTarget + factor - 1) / factor;
}

// The names of one kind and format (dummynames::imageNamePattern, dummynames::documentNamePattern).
NamePattern namePatternFor(DummyFileType kind, DummyDocumentFormat document, DummyImageFormat image,
                           std::optional<std::int64_t> byteCount, std::optional<std::int64_t> rows,
                           std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
    return kind == DummyFileType::Image ? dummynames::imageNamePattern(image, width, height)
                                        : dummynames::documentNamePattern(document, byteCount, rows);
}

} // namespace

QList<DummySettingsProblem> DummyFileViewModel::settingsProblems() const {
    using Field = DummySettingsProblem::Field;
    QList<DummySettingsProblem> problems;
    if (m_fileType == DummyFileType::Image) {
        if (!inRange(typed(m_imageWidth), 1, maxImageSide))
            problems.append({Field::Width, L("dummy_invalid_width_hint")});
        if (!inRange(typed(m_imageHeight), 1, maxImageSide))
            problems.append({Field::Height, L("dummy_invalid_height_hint")});
    } else if (usesSchema(m_documentFormat)) {
        if (!inRange(typed(m_numberOfRows), 1, maxRows))
            problems.append({Field::Rows, L("dummy_invalid_rows_hint")});
    } else if (const std::int64_t smallest = smallestSize(m_documentFormat, m_fileSizeUnit);
               !inRange(typed(m_fileSize), smallest, maxFileSize)) {
        const QString unit = rawValue(m_fileSizeUnit);
        problems.append({Field::FileSize, smallest > 1 ? L("dummy_invalid_docx_size_hint").arg(smallest).arg(unit)
                                                       : L("dummy_invalid_size_hint").arg(unit)});
    }
    if (m_numberOfFiles < 1 || m_numberOfFiles > maxNumberOfFiles)
        problems.append({Field::NumberOfFiles, L("dummy_invalid_number_of_files_hint")});
    return problems;
}

QList<DummySettingsProblem> DummyFileViewModel::shownProblems() const {
    QList<DummySettingsProblem> shown;
    for (const DummySettingsProblem& problem : settingsProblems())
        if (m_refusedFields.contains(problem.field))
            shown.append(problem);
    return shown;
}

void DummyFileViewModel::settingChanged() {
    if (m_refusedFields.isEmpty())
        return;
    QList<DummySettingsProblem::Field> stillWrong;
    for (const DummySettingsProblem& problem : shownProblems())
        stillWrong.append(problem.field);
    m_refusedFields = stillWrong;
    // The text may have changed too (the unit of a size, say), so the panel looks again either way.
    Q_EMIT shownProblemsChanged();
}

QString DummyFileViewModel::fileName(std::int64_t number, std::int64_t paddingBound,
                                     std::optional<std::int64_t> byteCount, std::optional<std::int64_t> rowCount,
                                     std::optional<std::int64_t> width, std::optional<std::int64_t> height) const {
    return namePatternFor(m_fileType, m_documentFormat, m_imageFormat, byteCount, rowCount, width, height)
        .name(number, paddingBound);
}

std::int64_t DummyFileViewModel::highestExistingIndex(const QString& folder) const {
    std::optional<std::int64_t> byteCount;
    if (const std::optional<std::int64_t> size = positive(typed(m_fileSize)))
        byteCount = multiplied(*size, byteFactor(m_fileSizeUnit));
    const NamePattern pattern =
        namePatternFor(m_fileType, m_documentFormat, m_imageFormat, byteCount, positive(typed(m_numberOfRows)),
                       positive(typed(m_imageWidth)), positive(typed(m_imageHeight)));
    return dummynames::highestNumberIn(folder, pattern);
}

std::optional<DummyFileViewModel::BatchProgress> DummyFileViewModel::batchProgress() const {
    if (!m_batch)
        return std::nullopt;
    return BatchProgress{m_batch->index, m_batch->count};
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
    const QList<DummySettingsProblem> problems = settingsProblems();
    if (!problems.isEmpty() || !folder) {
        // Every field that keeps the batch from starting is named beside it.
        m_refusedFields.clear();
        for (const DummySettingsProblem& problem : problems)
            m_refusedFields.append(problem.field);
        Q_EMIT shownProblemsChanged();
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
    Q_EMIT batchProgressChanged();
    writeNextFile();
    return future;
}

void DummyFileViewModel::writeNextFile() {
    // A quitting process starts no more files; the batch ends with those written.
    while (m_batch && m_batch->index < m_batch->count && !quitting::started()) {
        // Every file reads the settings as they are now: they stay editable while the batch waits.
        const DummyFileType kind = m_fileType;
        const bool rowDocument = kind == DummyFileType::Document && usesSchema(m_documentFormat);
        const bool sizedDocument = kind == DummyFileType::Document && !rowDocument;

        std::optional<std::int64_t> byteCount;
        if (sizedDocument)
            if (const std::optional<std::int64_t> size = positive(typed(m_fileSize)))
                byteCount = multiplied(*size, byteFactor(m_fileSizeUnit));
        const std::optional<std::int64_t> rows = rowDocument ? typed(m_numberOfRows) : std::nullopt;
        const std::optional<std::int64_t> width = kind == DummyFileType::Image ? typed(m_imageWidth) : std::nullopt;
        const std::optional<std::int64_t> height = kind == DummyFileType::Image ? typed(m_imageHeight) : std::nullopt;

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
            Q_EMIT batchProgressChanged();
            continue;
        }

        DummyOutputTarget target;
        target.folder = m_batch->folder;
        target.number = number;
        target.fileName = [pattern, bound](qint64 n) { return pattern.name(n, std::max<std::int64_t>(bound, n)); };
        m_batch->askedNumber = target.number;
        // What the writer made is noted from its worker, so that a start after a kill, or a list whose last
        // record was lost, finds the file done rather than waiting for ever.
        runJob(
            this,
            [writer = m_writer, request, target, notes = m_list.jobNotes(id, std::nullopt)] {
                DummyFileResult result = writer->write(request, target);
                notes.finished(result.size, result.path);
                return result;
            },
            [this, id](const JobOutcome<DummyFileResult>& outcome) { fileWritten(id, outcome); });
        return;
    }
    finishBatch();
}

void DummyFileViewModel::fileWritten(const QUuid& id, const JobOutcome<DummyFileResult>& outcome) {
    if (!m_batch)
        return;
    // Quitting stopped the file before it was whole (its temporary is gone) or before it began: the entry is
    // stored as pending with no file, which the next start drops, and the batch ends.
    if (outcome.withdrawn || (outcome.cutShort && !outcome.result)) {
        Q_EMIT fileFinished(id);
        finishBatch();
        return;
    }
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
        }
        saveFiles();
    }
    Q_EMIT fileFinished(id);
    Q_EMIT batchProgressChanged();
    writeNextFile();
}

void DummyFileViewModel::finishBatch() {
    std::unique_ptr<Batch> batch = std::move(m_batch);
    setGenerating(false);
    if (batch) {
        Q_EMIT batchProgressChanged();
        batch->promise.finish();
    }
}

} // namespace kv
