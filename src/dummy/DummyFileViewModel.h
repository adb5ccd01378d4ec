// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileViewModelTypes.h"
#include "workflows/FileItem.h"
#include "workflows/FileListStore.h"
#include "workflows/Jobs.h"
#include "workflows/OutputFolderSetting.h"

#include <QColor>
#include <QFuture>
#include <QMap>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

class Preferences;
class SchemaLibrary;

// The Dummy File Generator's workflow model: what to make (an image of a size, format and colour, or a
// document of a format with a target size or a number of rows filled from a schema), how many files and
// where; the working schema with the saved schemas of the current format; and the list of generated files.
// Every setting is stored the moment it changes and restored when a model is made. A batch writes its
// files one after another on the job pool, each under a free numbered name, and records each outcome in
// its entry on the main thread. Main thread only; one per process.
class DummyFileViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<kv::FileItem> files READ files NOTIFY filesChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY isGeneratingChanged)

public:
    static const QString fileTypeKey;
    static const QString imageWidthKey;
    static const QString imageHeightKey;
    static const QString imageFormatKey;
    static const QString backgroundColorKey;
    static const QString documentFormatKey;
    static const QString fileSizeKey;
    static const QString fileSizeUnitKey;
    static const QString numberOfRowsKey;
    static const QString documentSchemaKey;
    static const QString numberOfFilesKey;
    static const QString outputFolderKey;
    static const QString filesListKey;

    static constexpr std::int64_t maxImageSide = 10000;
    static constexpr std::int64_t maxRows = 1000000;
    static constexpr std::int64_t maxFileSize = 1000; // in the chosen unit
    static constexpr std::int64_t maxNumberOfFiles = 9999;

    // The gray a new model paints images with.
    static QColor defaultBackgroundColor();

    // Restores the settings, the schema and the list from `preferences`. `library` holds the saved schemas
    // (the application's one library); `writer` writes the files (makeDummyFileJobService, or a fake).
    DummyFileViewModel(Preferences& preferences, std::shared_ptr<SchemaLibrary> library,
                       std::shared_ptr<const DummyFileJobService> writer, QObject* parent = nullptr);
    ~DummyFileViewModel() override;

    // ---- Settings: each write stores the value under its key at once --------------------------------------
    DummyFileType fileType() const { return m_fileType; }
    void setFileType(DummyFileType type);
    // The number texts hold exactly what was typed. Whether they are numbers in their ranges (sides
    // 1-10000, rows 1-1,000,000, size 1-1000) is checked when Generate is pressed (settingsProblems).
    const QString& imageWidth() const { return m_imageWidth; }
    void setImageWidth(const QString& text);
    const QString& imageHeight() const { return m_imageHeight; }
    void setImageHeight(const QString& text);
    DummyImageFormat imageFormat() const { return m_imageFormat; }
    void setImageFormat(DummyImageFormat format);
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& colour);
    DummyDocumentFormat documentFormat() const { return m_documentFormat; }
    // Stores the format, then switches to the new format's schema.
    void setDocumentFormat(DummyDocumentFormat format);
    const QString& fileSize() const { return m_fileSize; }
    void setFileSize(const QString& text);
    FileSizeUnit fileSizeUnit() const { return m_fileSizeUnit; }
    void setFileSizeUnit(FileSizeUnit unit);
    const QString& numberOfRows() const { return m_numberOfRows; }
    void setNumberOfRows(const QString& text);
    // As typed; Generate takes 1 to 9999.
    std::int64_t numberOfFiles() const { return m_numberOfFiles; }
    void setNumberOfFiles(std::int64_t count);

    // The folder the user chose; none: the default output folder.
    const std::optional<QString>& outputFolder() const { return m_outputFolder; }
    void setOutputFolder(const std::optional<QString>& folder);
    // Where the next batch writes: the chosen folder, else the default one (none when there is neither).
    std::optional<QString> effectiveOutputFolder() const;

    // ---- Schemas (CSV and JSON documents) ---------------------------------------------------------------
    const DocumentSchema& documentSchema() const { return m_documentSchema; }
    // Stores the working schema (except while a saved schema is being loaded).
    void setDocumentSchema(const DocumentSchema& schema);
    const std::optional<QUuid>& selectedSchemaId() const { return m_selectedSchemaId; }
    void setSelectedSchemaId(const std::optional<QUuid>& id);
    // The library's saved schemas of the current format, newest first.
    const QList<SavedSchema>& savedSchemas() const { return m_savedSchemas; }
    bool isLoadingSchema() const { return m_isLoadingSchema; }

    void saveDocumentSchema();
    void loadDocumentSchema();
    void refreshSavedSchemas();
    void saveSchemaAs(const QString& name);
    void loadSchema(const QUuid& id);
    void deleteSchema(const QUuid& id);
    void renameSchema(const QUuid& id, const QString& newName);
    QString selectedSchemaName() const;
    void updateSelectedSchema();
    // The pickers' default entry: nothing selected, here and in the library, and the format's default
    // fields as the working schema (CSV and JSON only).
    void selectDefaultSchema();

    // ---- Batch ------------------------------------------------------------------------------------------
    // Writes numberOfFiles files one after another, appending an entry for each. Returns at once (with a
    // finished future) while a batch runs or when the settings are not valid. The future finishes when the
    // batch has ended.
    QFuture<void> generateFiles();
    bool isGenerating() const { return m_isGenerating; }
    // How far the running batch has come: files handled (written, failed or dropped) of the files asked for.
    // None while no batch runs.
    struct BatchProgress {
        std::int64_t done = 0;
        std::int64_t total = 0;
    };
    std::optional<BatchProgress> batchProgress() const;
    bool canGenerate() const { return settingsProblems().isEmpty(); }
    // Every setting of the current kind that keeps Generate from running, with the text to show beside it.
    QList<DummySettingsProblem> settingsProblems() const;
    // The problems a refused Generate named, as they stand now: each stays beside its field until that field
    // is put right (a field that goes wrong afterwards is named at the next Generate).
    QList<DummySettingsProblem> shownProblems() const;
    // The name of one file for the current kind and format; absent numbers leave their part out.
    QString fileName(std::int64_t number, std::int64_t paddingBound, std::optional<std::int64_t> byteCount,
                     std::optional<std::int64_t> rowCount, std::optional<std::int64_t> width,
                     std::optional<std::int64_t> height) const;
    // The highest number among the folder's files of the current name pattern; 0 when there is none.
    std::int64_t highestExistingIndex(const QString& folder) const;

    // ---- The list ---------------------------------------------------------------------------------------
    const QList<FileItem>& files() const { return m_list.items(); }
    FileListStore& fileList() { return m_list; }
    // How many files Clear All would delete now: for each entry its output where that is on disk, else the file
    // at its path unless the entry failed (a failed writer leaves nothing there); regular files only.
    int deletableFileCount() const;
    // Empties the list and deletes the file of every entry (as deletableFileCount counts them; never through a
    // link) away from the main thread, however many and however large they are; the emptied list is stored
    // once they are gone (deletionFinished). Refused (false, nothing happens) while a batch runs or files are
    // still being deleted.
    bool deleteAllFiles();
    // The same for the entries with these ids only: entries not named (generated since Clear All was asked
    // for, say) stay listed, and their files stay on disk.
    bool deleteFiles(const QList<QUuid>& ids);
    bool isDeleting() const { return m_isDeleting; }
    // Drops entries whose file is gone; an entry whose file is being written stays.
    void removeNonExistentFiles();
    void saveFiles();
    QList<FileItem> loadFiles();
    void restoreFiles();

Q_SIGNALS:
    void fileTypeChanged();
    void imageWidthChanged();
    void imageHeightChanged();
    void imageFormatChanged();
    void backgroundColorChanged();
    void documentFormatChanged();
    void fileSizeChanged();
    void fileSizeUnitChanged();
    void numberOfRowsChanged();
    void numberOfFilesChanged();
    void outputFolderChanged();
    void documentSchemaChanged();
    void selectedSchemaIdChanged();
    void savedSchemasChanged();
    void filesChanged();
    void isGeneratingChanged();
    // What shownProblems gives may have changed.
    void shownProblemsChanged();
    // A file of the batch has been handled (written, failed, or dropped because its entry was gone).
    void fileFinished(const QUuid& id);
    // The files Clear All deleted are gone, and the emptied list is stored.
    void deletionFinished();
    // batchProgress changed: a batch started, a file was handled, or the batch ended.
    void batchProgressChanged();

private:
    // One running batch: where it writes, the numbers it started from, and how far it has come.
    struct Batch {
        QPromise<void> promise;
        QString folder;
        std::int64_t start = 0; // the folder's highest number when the batch began
        std::int64_t count = 0; // files asked for, read once
        std::int64_t index = 0; // the file being written
        std::int64_t skipped = 0; // numbers passed over because their names were taken
        std::int64_t askedNumber = 0; // the number the file being written was asked for
    };


    void loadSettings();
    void storeText(const QString& key, const QString& text);
    void switchSchemaForFormat();
    std::optional<QString> resolveOutputFolder() const;
    void setGenerating(bool generating);
    // After a setting changed: a field named by a refused Generate that is now right is named no more.
    void settingChanged();
    void writeNextFile();
    void fileWritten(const QUuid& id, const JobOutcome<DummyFileResult>& outcome);
    void finishBatch();

    Preferences& m_preferences;
    std::shared_ptr<SchemaLibrary> m_libraryOwner;
    SchemaLibrary& m_library;
    std::shared_ptr<const DummyFileJobService> m_writer;
    FileListStore m_list;
    OutputFolderSetting m_outputFolderSetting;

    DummyFileType m_fileType = DummyFileType::Image;
    QString m_imageWidth = QStringLiteral("800");
    QString m_imageHeight = QStringLiteral("600");
    DummyImageFormat m_imageFormat = DummyImageFormat::Png;
    QColor m_backgroundColor = defaultBackgroundColor();
    DummyDocumentFormat m_documentFormat = DummyDocumentFormat::txt;
    QString m_fileSize = QStringLiteral("10");
    FileSizeUnit m_fileSizeUnit = FileSizeUnit::Kb;
    QString m_numberOfRows = QStringLiteral("100");
    DocumentSchema m_documentSchema;
    std::optional<QUuid> m_selectedSchemaId;
    QList<SavedSchema> m_savedSchemas;
    // The format the working schema belongs to (none until a format with schemas has been in use), and
    // what each format held when it was left for the other, so that coming back finds it as it was.
    struct LeftSchema {
        DocumentSchema schema;
        std::optional<QUuid> selected;
    };
    std::optional<DummyDocumentFormat> m_schemaFormat;
    QMap<DummyDocumentFormat, LeftSchema> m_leftSchemas;
    bool m_isLoadingSchema = false;
    bool m_loadingSettings = false;
    std::int64_t m_numberOfFiles = 1;
    std::optional<QString> m_outputFolder;
    bool m_isGenerating = false;
    bool m_isDeleting = false;
    QList<DummySettingsProblem::Field> m_refusedFields;
    std::unique_ptr<Batch> m_batch;
};

} // namespace kv
