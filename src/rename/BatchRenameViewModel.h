// SPDX-License-Identifier: MIT
#pragma once

#include "rename/BatchRenameService.h"
#include "rename/RenameTypes.h"
#include "workflows/FileItem.h"
#include "workflows/StoredFileList.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace kv {

class Preferences;

// The Batch Rename tool's workflow model: its naming settings and its file list, both kept in the preferences
// store; a live preview of every entry's new name with the set of names that would collide; image metadata
// read in the background for templates; and renaming the listed files on disk one at a time. Main thread only.
class BatchRenameViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<kv::FileItem> files READ files NOTIFY filesChanged)
    Q_PROPERTY(kv::RenamePattern pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY prefixChanged)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY suffixChanged)
    Q_PROPERTY(qint64 startNumber READ startNumber WRITE setStartNumber NOTIFY startNumberChanged)
    Q_PROPERTY(qint64 padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(QString customText READ customText WRITE setCustomText NOTIFY customTextChanged)
    Q_PROPERTY(kv::DateFormat dateFormat READ dateFormat WRITE setDateFormat NOTIFY dateFormatChanged)
    Q_PROPERTY(bool keepExtension READ keepExtension WRITE setKeepExtension NOTIFY keepExtensionChanged)
    Q_PROPERTY(QString templateString READ templateString WRITE setTemplateString NOTIFY templateStringChanged)
    Q_PROPERTY(QStringList previewNames READ previewNames NOTIFY previewNamesChanged)
    Q_PROPERTY(QSet<QString> duplicateNames READ duplicateNames NOTIFY duplicateNamesChanged)
    Q_PROPERTY(QHash<QString, QString> unusableNames READ unusableNames NOTIFY unusableNamesChanged)
    Q_PROPERTY(double batchProgress READ batchProgress NOTIFY batchProgressChanged)
    Q_PROPERTY(bool isLoadingMetadata READ isLoadingMetadata NOTIFY isLoadingMetadataChanged)

public:
    // One placeholder a template may hold, with its localised explanation.
    struct PlaceholderInfo {
        QString placeholder;
        QString description;
    };

    static const QString renamePatternKey;
    static const QString renamePrefixKey;
    static const QString renameSuffixKey;
    static const QString renameStartNumberKey;
    static const QString renamePaddingKey;
    static const QString renameCustomTextKey;
    static const QString renameDateFormatKey;
    static const QString renameKeepExtensionKey;
    static const QString renameTemplateStringKey;
    static const QString filesListKey;

    static constexpr int minStartNumber = 1;
    static constexpr int maxStartNumber = 9999;
    static constexpr int minPadding = 1;
    static constexpr int maxPadding = 10;

    // Restores the settings and the list from `preferences`. `service` does the file work (tests pass fakes).
    BatchRenameViewModel(Preferences& preferences, std::shared_ptr<const BatchRenameService> service,
                         QObject* parent = nullptr);
    ~BatchRenameViewModel() override;

    // ---- Published state ------------------------------------------------------------------------------------
    const QList<FileItem>& files() const { return m_files; }
    RenamePattern pattern() const { return m_settings.pattern; }
    const QString& prefix() const { return m_settings.prefix; }
    const QString& suffix() const { return m_settings.suffix; }
    std::int64_t startNumber() const { return m_settings.startNumber; }
    std::int64_t padding() const { return m_settings.padding; }
    const QString& customText() const { return m_settings.customText; }
    DateFormat dateFormat() const { return m_settings.dateFormat; }
    bool keepExtension() const { return m_settings.keepExtension; }
    const QString& templateString() const { return m_settings.templateString; }
    const QStringList& previewNames() const { return m_previewNames; }
    const QSet<QString>& duplicateNames() const { return m_duplicateNames; }
    // New names that no file can take as they stand (too long for the file system), each with the reason.
    const QHash<QString, QString>& unusableNames() const { return m_unusableNames; }
    double batchProgress() const { return m_batchProgress; }
    const QHash<QUuid, ImageMetadata>& metadataCache() const { return m_metadataCache; }
    // True while at least one metadata load is running.
    bool isLoadingMetadata() const { return m_loadsInFlight > 0; }

    // Each write stores the setting and refreshes the preview. The two numbers are kept as typed; while the
    // pattern uses them, a start outside 1-9999 or a padding outside 1-10 makes no names (numberProblems).
    void setPattern(RenamePattern pattern);
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    void setStartNumber(std::int64_t startNumber);
    void setPadding(std::int64_t padding);
    void setCustomText(const QString& customText);
    void setDateFormat(DateFormat dateFormat);
    void setKeepExtension(bool keepExtension);
    void setTemplateString(const QString& templateString);

    // What is wrong with the start number and the padding, when the current pattern puts the running number
    // into names (the sequence; the date with a custom text; a template with "{index}"); empty otherwise. While
    // there is a problem the preview holds no names and Rename All renames nothing.
    struct NumberProblems {
        QString startNumber;
        QString padding;
        bool any() const { return !startNumber.isEmpty() || !padding.isEmpty(); }
    };
    NumberProblems numberProblems() const;
    bool usesRunningNumber() const;

    // ---- Operations -----------------------------------------------------------------------------------------
    void loadSettings();
    RenameSettings renameSettings() const { return m_settings; }
    // Lists every readable item (any kind, duplicates allowed), saves the list and refreshes the preview
    // (under the template pattern, once the new entries' metadata has been read).
    void addFiles(const QList<QUrl>& urls);
    // Whether a file counts as an image for the template placeholders: its content type is one of
    // supportedImageTypes(); when it has none (nothing readable there), its extension decides.
    static bool isImageFile(const QUrl& url);
    static const QSet<QString>& supportedImageTypes();
    // Recomputes the new names and the duplicate set: at once for short lists, on the job pool for long ones
    // (previewSettled follows; the newest request wins). A renamed entry's new name is the name it got.
    void updatePreview();
    bool isPreviewPending() const;
    std::optional<QString> previewName(const QUuid& id) const;
    // Why the entry's new name cannot be used, as its row says; empty when it can (or it has none).
    QString newNameProblem(const QUuid& id) const;

    // Reads the metadata of `entries` in the background and merges it into the cache, then refreshes the
    // preview. The future finishes after the merge.
    QFuture<void> loadMetadata(const QList<FileItem>& entries);

    // Renames the file of the listed entry with `file.id` to its new name and records the outcome in it.
    QFuture<void> renameFile(const FileItem& file);
    // Renames the pending and failed entries one after another. Waits while metadata is being read, so no
    // name is made from metadata that has not arrived. A call during a run asks for one more pass afterwards
    // and finishes with it. Nothing is renamed while numberProblems() has any.
    QFuture<void> renameAll();
    void clearAll();
    // Takes the entries `ids` off the list (no file on disk is touched); entries listed since are kept.
    void removeFiles(const QList<QUuid>& ids);
    void removeNonExistentFiles();

    void saveFiles();
    QList<FileItem> loadFiles();
    void restoreFiles();

    static QList<PlaceholderInfo> availablePlaceholders(bool includeImagePlaceholders);
    // Kinds 0 and 1 offer the image placeholders, any other kind does not.
    static QList<PlaceholderInfo> availablePlaceholders(int kind);

Q_SIGNALS:
    void filesChanged();
    // One entry changed in place (its status, or its name and path after a rename).
    void fileUpdated(const QUuid& id);
    void patternChanged();
    void prefixChanged();
    void suffixChanged();
    void startNumberChanged();
    void paddingChanged();
    void customTextChanged();
    void dateFormatChanged();
    void keepExtensionChanged();
    void templateStringChanged();
    void previewNamesChanged();
    void duplicateNamesChanged();
    void unusableNamesChanged();
    void batchProgressChanged();
    void metadataCacheChanged();
    void isLoadingMetadataChanged();
    // A preview worked out on the job pool has been published.
    void previewSettled();

private:
    struct RenameRun;
    struct Preview {
        QStringList names;
        QSet<QString> duplicates;
        QHash<QString, QString> unusable;
    };
    static QHash<QString, QString> unusableAmong(const QList<FileItem>& files, const QStringList& names);
    static Preview computePreview(const BatchRenameService& service, const QList<FileItem>& files,
                                  const RenameSettings& settings, const QHash<QUuid, ImageMetadata>& metadata);
    void applyPreview(Preview preview);
    struct LoadResult {
        QUuid id;
        std::optional<ImageMetadata> metadata;
    };

    void setFiles(QList<FileItem> files);
    void updateEntry(qsizetype row, const FileItem& entry);
    qsizetype rowOf(const QUuid& id) const;
    void setBatchProgress(double progress);
    void refreshPreviewAt(qsizetype row);
    void startMetadataLoadOrPreview(const QList<FileItem>& entries);
    void mergeMetadata(const QList<LoadResult>& results);
    bool validateRestoredFile(const FileItem& item) const;
    void startRenamePass();
    void advanceRenameRun();
    void finishRenameRun();

    Preferences& m_preferences;
    std::shared_ptr<const BatchRenameService> m_service;

    QList<FileItem> m_files;
    QHash<QUuid, qsizetype> m_rows;
    StoredFileList m_stored;
    RenameSettings m_settings;
    QStringList m_previewNames;
    QSet<QString> m_duplicateNames;
    QHash<QString, QString> m_unusableNames;
    double m_batchProgress = 0.0;
    QHash<QUuid, ImageMetadata> m_metadataCache;
    int m_loadsInFlight = 0;
    // Moves noted in the stored list before the last stop, by entry: read with the list, settled as it is restored.
    QHash<QUuid, StoredFileList::NotedMove> m_notedMoves;
    // Entries whose file a stop left under neither of its names: listed (failed, saying so) although no file is
    // there, so the person learns of it.
    QSet<QUuid> m_cutShort;

    quint64 m_previewRequest = 0;
    bool m_previewRunning = false;

    std::unique_ptr<RenameRun> m_run;
};

} // namespace kv

