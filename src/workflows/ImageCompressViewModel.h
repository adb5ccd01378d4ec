// SPDX-License-Identifier: MIT
#pragma once

#include "engine/compression/CompressionService.h"
#include "workflows/FileItem.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageFileFilter.h"
#include "workflows/OutputFolderSetting.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

class Preferences;

// The Image Compress tool: its settings, its persisted file list and output folder, and one compression job
// per file on the shared job pool. Lives on the main thread; one per process (see ModelRegistry).
class ImageCompressViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<kv::FileItem> files READ files NOTIFY filesChanged)
    Q_PROPERTY(double compressionQuality READ compressionQuality WRITE setCompressionQuality NOTIFY
                   compressionQualityChanged)
    Q_PROPERTY(bool replaceOriginal READ replaceOriginal WRITE setReplaceOriginal NOTIFY replaceOriginalChanged)
    Q_PROPERTY(QString outputFolderPath READ outputFolderPath NOTIFY outputFolderChanged)

public:
    static constexpr const char* compressionQualityKey = "compression_quality";
    static constexpr const char* replaceOriginalKey = "compression_replace_original";
    static constexpr const char* outputFolderKey = "compression_output_folder";
    static constexpr const char* filesListKey = "compress_files_list";
    static constexpr double defaultQuality = 80.0;

    // Uses the engine's ImageCompressionService.
    explicit ImageCompressViewModel(Preferences& preferences, QObject* parent = nullptr);
    ImageCompressViewModel(Preferences& preferences, std::shared_ptr<const CompressionService> service,
                           QObject* parent = nullptr);

    const QList<FileItem>& files() const { return m_list.items(); }
    // The list with row-level change signals, for table adapters.
    FileListStore& fileList() { return m_list; }
    // Empties the list and stores it (the clear-all action). Running jobs finish, and their results are dropped.
    void clearFiles();

    double compressionQuality() const { return m_quality; }
    void setCompressionQuality(double quality);
    bool replaceOriginal() const { return m_replaceOriginal; }
    void setReplaceOriginal(bool replace);
    const std::optional<QString>& outputFolder() const { return m_outputFolder; }
    QString outputFolderPath() const { return m_outputFolder.value_or(QString()); }
    // The folder the user picked, or none for the default folder; stored under the folder key.
    void setOutputFolder(const std::optional<QString>& folder);

    // Appends an entry and starts a job for each supported image among `paths`, then stores the list.
    void addFiles(const QStringList& paths);
    bool isImageFile(const QString& path) const;
    void removeNonExistentFiles();
    void saveFiles() { m_list.save(); }

    // "-75%" for 1000 bytes made 250; "0%" when either size is below 1.
    static QString savingsText(std::int64_t inputSize, std::int64_t outputSize);

Q_SIGNALS:
    void filesChanged();
    void compressionQualityChanged();
    void replaceOriginalChanged();
    void outputFolderChanged();
    // A job's result has been handled (written to its entry, or dropped when the entry was gone).
    void jobFinished(const QUuid& id);

private:
    void loadSettings();
    void restoreFiles();
    void compressFile(const FileItem& item);

    Preferences& m_preferences;
    std::shared_ptr<const CompressionService> m_service;
    FileListStore m_list;
    OutputFolderSetting m_outputFolderSetting;
    ImageFileFilter m_filter;
    double m_quality = defaultQuality;
    bool m_replaceOriginal = false;
    std::optional<QString> m_outputFolder;
};

} // namespace kv
