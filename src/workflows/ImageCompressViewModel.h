// SPDX-License-Identifier: MIT
#pragma once

#include "engine/compression/CompressionService.h"
#include "workflows/ImageWorkflowModel.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace kv {

class Preferences;

// The Image Compress tool: its settings, its persisted file list and output folder, and one compression job
// per file on the shared job pool. Lives on the main thread; one per process (see ModelRegistry).
class ImageCompressViewModel : public ImageWorkflowModel {
    Q_OBJECT
    Q_PROPERTY(
        double compressionQuality READ compressionQuality WRITE setCompressionQuality NOTIFY compressionQualityChanged)
    Q_PROPERTY(bool replaceOriginal READ replaceOriginal WRITE setReplaceOriginal NOTIFY replaceOriginalChanged)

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

    double compressionQuality() const { return m_quality; }
    void setCompressionQuality(double quality);
    bool replaceOriginal() const { return m_replaceOriginal; }
    void setReplaceOriginal(bool replace);

    // "-75%" for 1000 bytes made 250; "0%" when either size is below 1.
    static QString savingsText(std::int64_t inputSize, std::int64_t outputSize);

Q_SIGNALS:
    void compressionQualityChanged();
    void replaceOriginalChanged();

protected:
    void startJob(const FileItem& item) override { compressFile(item); }

private:
    void loadSettings();
    void restoreFiles();
    void compressFile(const FileItem& item);

    std::shared_ptr<const CompressionService> m_service;
    double m_quality = defaultQuality;
    bool m_replaceOriginal = false;
};

} // namespace kv
