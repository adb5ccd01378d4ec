// SPDX-License-Identifier: MIT
#include "dummy/DummyDocumentGenerator.h"

#include "dummy/DummyOutput.h"
#include "Mimicore/Lorem.h"
#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"
#include "platform/TextPagePdf.h"

#include <QLocale>

namespace kv {
namespace {

using Case = DummyFileError::Case;

bool inRange(const std::optional<qint64>& value, qint64 maximum) {
    return value && *value >= 1 && *value <= maximum;
}

// The one line of every dummy PDF, where a 12-point line set at the top of the box x 50, y 700, 512 by 50
// points has its baseline.
TextPagePdf dummyPdfPage() {
    TextPagePdf::Page page;
    page.text = QStringLiteral("Dummy PDF Document");
    page.font = "Helvetica";
    page.fontSize = 12;
    page.x = 50;
    page.baseline = 750 - 12 * 0.718; // Helvetica's ascender is 718 thousandths of the size
    return TextPagePdf(page);
}

// The text without its last sentence (its last word when only one sentence is left).
QString withoutLastSentence(const QString& text) {
    const qsizetype sentenceEnd = text.lastIndexOf(QLatin1String(". "));
    if (sentenceEnd > 0)
        return text.left(sentenceEnd + 1);
    const qsizetype space = text.lastIndexOf(u' ');
    return space > 0 ? text.left(space) : QString();
}

} // namespace

DummyDocumentGenerator::DummyDocumentGenerator(std::unique_ptr<mimicore::Faker> faker)
    : m_faker(std::move(faker)) {}

DummyDocumentGenerator::~DummyDocumentGenerator() = default;

DummyFileResult DummyDocumentGenerator::generateDocument(const DummyDocumentSettings& settings,
                                                         const DummyOutputTarget& target) {
    const std::lock_guard lock(m_documentLock);
    return write(settings, target);
}

DummyFileResult DummyDocumentGenerator::write(const DummyDocumentSettings& settings, const DummyOutputTarget& target) {
    switch (settings.format) {
    case DummyDocumentFormat::txt:
    case DummyDocumentFormat::docx:
    case DummyDocumentFormat::pdf:
        if (!inRange(settings.targetSize, maxDummyDocumentSize))
            throw DummyFileError(Case::InvalidFileSize,
                                 L("error_dummy_reason_size").arg(QLocale().toString(maxDummyDocumentSize)));
        break;
    case DummyDocumentFormat::csv:
    case DummyDocumentFormat::json:
        if (!inRange(settings.rowCount, maxDummyRowCount))
            throw DummyFileError(Case::InvalidFileSize,
                                 L("error_dummy_reason_rows").arg(QLocale().toString(maxDummyRowCount)));
        if (!settings.schema || settings.schema->fields.isEmpty())
            throw DummyFileError(Case::InvalidFileSize, L("error_dummy_reason_no_fields"));
        break;
    }
    switch (settings.format) {
    case DummyDocumentFormat::txt: return writeTXT(*settings.targetSize, target);
    case DummyDocumentFormat::csv: return writeCSV(*settings.rowCount, *settings.schema, target);
    case DummyDocumentFormat::json: return writeJSON(*settings.rowCount, *settings.schema, target);
    case DummyDocumentFormat::docx: return writeDOCX(*settings.targetSize, target);
    case DummyDocumentFormat::pdf: return writePDF(*settings.targetSize, target);
    }
    throw DummyFileError(Case::InvalidFileSize);
}

QList<docx::StructureFile> DummyDocumentGenerator::docxStructureFiles() {
    const std::lock_guard lock(m_structureFilesLock);
    if (!m_docxStructureFiles)
        m_docxStructureFiles = buildDOCXStructureFiles();
    return *m_docxStructureFiles;
}

QList<docx::StructureFile> DummyDocumentGenerator::buildDOCXStructureFiles() {
    // Three paragraphs of lorem text as one: the line feeds between them become spaces. Long words can make
    // the text too long for a 3 KB document; then it ends a sentence or two earlier.
    QString body = QString::fromStdString(m_faker->lorem().paragraphs(3)).replace(u'\n', u' ');
    const QDateTime created = QDateTime::currentDateTimeUtc();
    QList<docx::StructureFile> parts = docx::buildStructureFiles(body, created);
    while (docx::minimumSize(parts) > minimumDummyDocxTarget && !body.isEmpty()) {
        body = withoutLastSentence(body);
        parts = docx::buildStructureFiles(body, created);
    }
    return parts;
}

DummyFileResult DummyDocumentGenerator::writeDOCX(qint64 targetSize, const DummyOutputTarget& target) {
    const QList<docx::StructureFile> parts = docxStructureFiles();
    if (const qint64 minimum = docx::minimumSize(parts); targetSize < minimum)
        throw DummyFileError(Case::TargetSizeTooSmall, L("error_dummy_reason_docx_minimum").arg(QLocale().toString(minimum)));
    try {
        StreamingFile file(target.folder, target.write);
        // The package is exact by construction; a size that differs would be a fault, not a document.
        if (docx::writePackage(parts, targetSize, file) != targetSize || file.size() != targetSize)
            throw DummyFileError(Case::CannotWriteTextFile);
        return placeOutput(file, target);
    } catch (const PlatformError& error) {
        throw writeFailure(Case::CannotWriteTextFile, target, error);
    }
}

DummyFileResult DummyDocumentGenerator::writePDF(qint64 targetSize, const DummyOutputTarget& target) {
    try {
        StreamingFile file(target.folder, target.write);
        dummyPdfPage().write(file, targetSize);
        return placeOutput(file, target);
    } catch (const PlatformError& error) {
        throw writeFailure(Case::CannotWriteTextFile, target, error);
    }
}

} // namespace kv
