// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModel.h"

#include "dummy/DummyFileViewModelNaming.h"
#include "engine/OutputLocations.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/StoredNumbers.h"
#include "schema/SchemaLibrary.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

// The tool's settings and where each is stored: kinds and units as raw texts, the number texts as typed,
// the colour as a small JSON object, the file count as an integer, the folder as an absolute path.
const QString DummyFileViewModel::fileTypeKey = QStringLiteral("dummy_file_type");
const QString DummyFileViewModel::imageWidthKey = QStringLiteral("dummy_image_width");
const QString DummyFileViewModel::imageHeightKey = QStringLiteral("dummy_image_height");
const QString DummyFileViewModel::imageFormatKey = QStringLiteral("dummy_image_format");
const QString DummyFileViewModel::backgroundColorKey = QStringLiteral("dummy_background_color");
const QString DummyFileViewModel::documentFormatKey = QStringLiteral("dummy_document_format");
const QString DummyFileViewModel::fileSizeKey = QStringLiteral("dummy_file_size");
const QString DummyFileViewModel::fileSizeUnitKey = QStringLiteral("dummy_file_size_unit");
const QString DummyFileViewModel::numberOfRowsKey = QStringLiteral("dummy_number_of_rows");
const QString DummyFileViewModel::documentSchemaKey = QStringLiteral("dummy_document_schema");
const QString DummyFileViewModel::numberOfFilesKey = QStringLiteral("dummy_number_of_files");
const QString DummyFileViewModel::outputFolderKey = QStringLiteral("dummy_output_folder");
const QString DummyFileViewModel::filesListKey = QStringLiteral("dummy_files_list");

namespace {

// Earlier versions called documents "text" files.
const QString kLegacyDocumentType = QStringLiteral("dummy_type_text");

QByteArray encodeColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    const QJsonObject object{{QStringLiteral("red"), rgb.redF()},
                             {QStringLiteral("green"), rgb.greenF()},
                             {QStringLiteral("blue"), rgb.blueF()},
                             {QStringLiteral("alpha"), rgb.alphaF()}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Four components from 0 to 1, all required; anything else is no colour.
std::optional<QColor> decodeColour(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    double components[4] = {};
    const char* names[4] = {"red", "green", "blue", "alpha"};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue value = object.value(QLatin1String(names[i]));
        if (!value.isDouble() || value.toDouble() < 0.0 || value.toDouble() > 1.0)
            return std::nullopt;
        components[i] = value.toDouble();
    }
    return QColor::fromRgbF(float(components[0]), float(components[1]), float(components[2]), float(components[3]));
}

// Writes a published value, telling observers only when it really changed.
template <typename T>
void publish(DummyFileViewModel* model, T& member, const T& value, void (DummyFileViewModel::*changed)()) {
    if (member == value)
        return;
    member = value;
    Q_EMIT(model->*changed)();
}

// A regular file (not a folder, not a link) at `path`.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file Clear All deletes for an entry: its output where one is on disk, else the file at its path, which an
// entry cut short (pending or processing, its file perhaps written before the process stopped) names. A failed
// entry's writer left nothing at its path (files are named only once whole), so whatever stands there now is
// not this tool's and stays. Only regular files, never a folder or the target of a link that took the place.
std::optional<QString> fileToDelete(const FileItem& item) {
    if (item.outputPath && isRegularFile(*item.outputPath))
        return item.outputPath;
    if (item.status.kind() != ProcessingStatus::Kind::Failed && !item.path.isEmpty() && isRegularFile(item.path))
        return item.path;
    return std::nullopt;
}

} // namespace

QColor DummyFileViewModel::defaultBackgroundColor() { return QColor(142, 142, 147); }

DummyFileViewModel::DummyFileViewModel(Preferences& preferences, std::shared_ptr<SchemaLibrary> library,
                                       std::shared_ptr<const DummyFileJobService> writer, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_libraryOwner(std::move(library)), m_library(*m_libraryOwner),
      m_writer(std::move(writer)),
      m_list(preferences, filesListKey, FileListStore::Diagnostics::Quiet),
      m_outputFolderSetting(preferences, outputFolderKey) {
    connect(&m_list, &FileListStore::changed, this, &DummyFileViewModel::filesChanged);
    loadSettings();
    restoreFiles();
}

DummyFileViewModel::~DummyFileViewModel() {
    // A batch still waiting for its writer ends here; the writer's result is not delivered to a model
    // that is gone.
    finishBatch();
}

// ---- Settings ---------------------------------------------------------------------------------------------------

void DummyFileViewModel::storeText(const QString& key, const QString& text) { m_preferences.setString(key, text); }

void DummyFileViewModel::setFileType(DummyFileType type) {
    publish(this, m_fileType, type, &DummyFileViewModel::fileTypeChanged);
    storeText(fileTypeKey, rawValue(type));
    settingChanged();
}

void DummyFileViewModel::setImageWidth(const QString& text) {
    publish(this, m_imageWidth, text, &DummyFileViewModel::imageWidthChanged);
    storeText(imageWidthKey, text);
    settingChanged();
}

void DummyFileViewModel::setImageHeight(const QString& text) {
    publish(this, m_imageHeight, text, &DummyFileViewModel::imageHeightChanged);
    storeText(imageHeightKey, text);
    settingChanged();
}

void DummyFileViewModel::setImageFormat(DummyImageFormat format) {
    publish(this, m_imageFormat, format, &DummyFileViewModel::imageFormatChanged);
    storeText(imageFormatKey, rawValue(format));
}

void DummyFileViewModel::setBackgroundColor(const QColor& colour) {
    if (!colour.isValid())
        return;
    publish(this, m_backgroundColor, colour, &DummyFileViewModel::backgroundColorChanged);
    m_preferences.setBytes(backgroundColorKey, encodeColour(colour));
}

void DummyFileViewModel::setDocumentFormat(DummyDocumentFormat format) {
    publish(this, m_documentFormat, format, &DummyFileViewModel::documentFormatChanged);
    storeText(documentFormatKey, rawValue(format));
    switchSchemaForFormat();
    settingChanged();
}

void DummyFileViewModel::setFileSize(const QString& text) {
    publish(this, m_fileSize, text, &DummyFileViewModel::fileSizeChanged);
    storeText(fileSizeKey, text);
    settingChanged();
}

void DummyFileViewModel::setFileSizeUnit(FileSizeUnit unit) {
    publish(this, m_fileSizeUnit, unit, &DummyFileViewModel::fileSizeUnitChanged);
    storeText(fileSizeUnitKey, rawValue(unit));
    settingChanged();
}

void DummyFileViewModel::setNumberOfRows(const QString& text) {
    publish(this, m_numberOfRows, text, &DummyFileViewModel::numberOfRowsChanged);
    storeText(numberOfRowsKey, text);
    settingChanged();
}

void DummyFileViewModel::setNumberOfFiles(std::int64_t count) {
    publish(this, m_numberOfFiles, count, &DummyFileViewModel::numberOfFilesChanged);
    m_preferences.setInt(numberOfFilesKey, count);
    settingChanged();
}

void DummyFileViewModel::loadSettings() {
    m_loadingSettings = true;
    if (std::optional<QString> stored = m_preferences.stringValue(fileTypeKey)) {
        if (*stored == kLegacyDocumentType)
            stored = rawValue(DummyFileType::Document);
        if (const std::optional<DummyFileType> type = dummyFileTypeFromRaw(*stored))
            setFileType(*type); // also stores the rewritten legacy value
    }
    // The numbers come back within their fields' ranges: a stored one beyond them would only be refused.
    if (const std::optional<QString> width = stored::numberText(m_preferences, imageWidthKey, maxImageSide))
        setImageWidth(*width);
    if (const std::optional<QString> height = stored::numberText(m_preferences, imageHeightKey, maxImageSide))
        setImageHeight(*height);
    if (const std::optional<QString> stored = m_preferences.stringValue(imageFormatKey))
        if (const std::optional<DummyImageFormat> format = dummyImageFormatFromRaw(*stored))
            setImageFormat(*format);
    if (const std::optional<QByteArray> stored = m_preferences.bytesValue(backgroundColorKey))
        if (const std::optional<QColor> colour = decodeColour(*stored))
            setBackgroundColor(*colour);
    if (const std::optional<QString> stored = m_preferences.stringValue(documentFormatKey))
        if (const std::optional<DummyDocumentFormat> format = dummyDocumentFormatFromRawValue(*stored))
            setDocumentFormat(*format);
    if (const std::optional<QString> size = stored::numberText(m_preferences, fileSizeKey, maxFileSize))
        setFileSize(*size);
    if (const std::optional<QString> stored = m_preferences.stringValue(fileSizeUnitKey))
        if (const std::optional<FileSizeUnit> unit = fileSizeUnitFromRaw(*stored))
            setFileSizeUnit(*unit);
    if (const std::optional<QString> rows = stored::numberText(m_preferences, numberOfRowsKey, maxRows))
        setNumberOfRows(*rows);
    refreshSavedSchemas();
    loadDocumentSchema();
    if (usesSchema(m_documentFormat))
        m_schemaFormat = m_documentFormat; // what was restored is this format's working schema
    if (const std::optional<std::int64_t> count = stored::positiveWholeNumber(m_preferences, numberOfFilesKey,
                                                                              maxNumberOfFiles))
        setNumberOfFiles(*count);
    m_outputFolder = resolveOutputFolder();
    m_loadingSettings = false;
}

// ---- Output folder ----------------------------------------------------------------------------------------------

void DummyFileViewModel::setOutputFolder(const std::optional<QString>& folder) {
    m_outputFolder = folder;
    m_outputFolderSetting.store(folder);
    Q_EMIT outputFolderChanged();
}

std::optional<QString> DummyFileViewModel::resolveOutputFolder() const { return m_outputFolderSetting.resolve(); }

std::optional<QString> DummyFileViewModel::effectiveOutputFolder() const {
    if (m_outputFolder)
        return m_outputFolder;
    return defaultOutputFolder();
}

// ---- The list ---------------------------------------------------------------------------------------------------

void DummyFileViewModel::saveFiles() { m_list.save(); }

QList<FileItem> DummyFileViewModel::loadFiles() { return m_list.load(); }

void DummyFileViewModel::restoreFiles() {
    // An entry cut short while its file was written comes back pending: done when its writer noted the file it
    // made (and that file is still there); gone when no file is at its name. One with a file at its name but no
    // note is not waited on for ever: what became of it is unknown, and it is shown failed, never deletable.
    const FileListStore::Restored restored = m_list.restore(
        [](FileItem& item) { item.status = ProcessingStatus::failed(L("error_dummy_outcome_unknown")); });
    if (restored.storedCount > 0)
        saveFiles();
}

void DummyFileViewModel::removeNonExistentFiles() {
    // A file still being written has no file on disk yet; dropping its entry would lose track of the file.
    m_list.removeNonExistent(
        [](const FileItem& item) { return item.status.kind() == ProcessingStatus::Kind::Processing; });
}

int DummyFileViewModel::deletableFileCount() const {
    return int(std::count_if(files().cbegin(), files().cend(),
                             [](const FileItem& item) { return fileToDelete(item).has_value(); }));
}

bool DummyFileViewModel::deleteAllFiles() {
    QList<QUuid> ids;
    ids.reserve(files().size());
    for (const FileItem& item : files())
        ids.append(item.id);
    return deleteFiles(ids);
}

bool DummyFileViewModel::deleteFiles(const QList<QUuid>& ids) {
    // The batch owns the entries it is still writing; clearing under it would lose track of its files.
    if (m_isGenerating || m_isDeleting)
        return false;
    // Which file each entry stands for is decided on the worker too: looking at ten thousand files here would
    // hold up the window.
    const QSet<QUuid> leaving(ids.cbegin(), ids.cend());
    QList<FileItem> entries;
    QList<FileItem> kept;
    for (const FileItem& item : files())
        (leaving.contains(item.id) ? entries : kept).append(item);
    // The listed entries leave at once; the stored list names their files until they are gone, so a kill
    // meanwhile leaves no generated file unlisted.
    m_list.replaceAll(std::move(kept));
    m_isDeleting = true;
    runJob(
        this,
        [entries] {
            for (const FileItem& item : entries) {
                // A failure leaves the file; the entry goes all the same.
                if (const std::optional<QString> file = fileToDelete(item))
                    ::unlink(QFile::encodeName(*file).constData());
            }
            return true;
        },
        [this](const JobOutcome<bool>& outcome) {
            m_isDeleting = false;
            // Passed over by a quitting process: the files are still there, and so is their stored list.
            if (!outcome.withdrawn)
                saveFiles();
            Q_EMIT deletionFinished();
        });
    return true;
}

} // namespace kv
