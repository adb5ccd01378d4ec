// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ProcessingTypes.h"
#include "workflows/ImageWorkflowModel.h"
#include "workflows/ToolServices.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class Preferences;

// The Image Converter tool: its settings, its persisted file list and output folder, one conversion job per
// added (or restored pending) file on the shared job pool, and Convert All, which converts the list again one
// file after another while it publishes its progress. Lives on the main thread; one per process.
class ImageConverterViewModel : public ImageWorkflowModel {
    Q_OBJECT
    Q_PROPERTY(kv::ImageFormat targetFormat READ targetFormat WRITE setTargetFormat NOTIFY targetFormatChanged)
    Q_PROPERTY(bool preserveMetadata READ preserveMetadata WRITE setPreserveMetadata NOTIFY preserveMetadataChanged)
    Q_PROPERTY(double quality READ quality WRITE setQuality NOTIFY qualityChanged)
    Q_PROPERTY(bool replaceOriginal READ replaceOriginal WRITE setReplaceOriginal NOTIFY replaceOriginalChanged)
    Q_PROPERTY(double batchProgress READ batchProgress WRITE setBatchProgress NOTIFY batchProgressChanged)
    Q_PROPERTY(bool convertingAll READ isConvertingAll NOTIFY convertingAllChanged)

public:
    static constexpr const char* targetFormatKey = "converter_target_format";
    static constexpr const char* preserveMetadataKey = "converter_preserve_metadata";
    static constexpr const char* qualityKey = "converter_quality";
    static constexpr const char* replaceOriginalKey = "converter_replace_original";
    static constexpr const char* outputFolderKey = "converter_output_folder";
    static constexpr const char* filesListKey = "converter_files_list";
    static constexpr ImageFormat defaultTargetFormat = ImageFormat::Png;
    static constexpr bool defaultPreserveMetadata = true;
    static constexpr double defaultQuality = 90.0;
    static constexpr bool defaultReplaceOriginal = false;

    // Uses the engine's ImageConversionService.
    explicit ImageConverterViewModel(Preferences& preferences, QObject* parent = nullptr);
    ImageConverterViewModel(Preferences& preferences, std::shared_ptr<const ConversionJobService> service,
                            QObject* parent = nullptr);

    // Each setter stores the value at once.
    ImageFormat targetFormat() const { return m_targetFormat; }
    void setTargetFormat(ImageFormat format);
    bool preserveMetadata() const { return m_preserveMetadata; }
    void setPreserveMetadata(bool preserve);
    double quality() const { return m_quality; }
    void setQuality(double quality);
    bool replaceOriginal() const { return m_replaceOriginal; }
    void setReplaceOriginal(bool replace);

    // The fraction of the current (or last) Convert All pass that is done, 0 to 1.
    double batchProgress() const { return m_batchProgress; }
    void setBatchProgress(double progress);
    bool isConvertingAll() const { return m_batch.has_value(); }

    // The settings a conversion starting now gets.
    ConversionSettings currentSettings() const;

    // Also ends a running Convert All pass and puts the progress back to 0.
    void clearFiles() override;

    // Converts the entries listed now again, one after another in list order, each with the settings current
    // when its turn comes; `batchProgress` follows. Entries added meanwhile are not part of the pass, entries
    // removed meanwhile are passed over. An entry whose own job is still running is passed over (two writers
    // of one output would race), and so is a completed entry while replace-original is on (its input has
    // been replaced by its output). Does nothing while a pass runs or when the list is empty.
    void convertAll();

Q_SIGNALS:
    void targetFormatChanged();
    void preserveMetadataChanged();
    void qualityChanged();
    void replaceOriginalChanged();
    void batchProgressChanged();
    void convertingAllChanged();
    // A Convert All pass has ended (also when clearing the list cut it short).
    void convertAllFinished();

protected:
    FileItem makeEntry(const QString& path, std::int64_t size) override;
    void startJob(const FileItem& item) override { convertFile(item); }
    // A pass asked for while restored entries ran alone goes on now.
    void restoredAloneDone() override {
        if (m_batch)
            continueBatch();
    }

private:
    struct Batch {
        QList<FileItem> items; // the list as it was when the pass started
        qsizetype next = 0;
        quint64 pass = 0;
    };

    void loadSettings();
    void restoreFiles();
    // The job of one entry; false when it did not start (the entry is gone). `done` runs once it has ended.
    bool convertFile(const FileItem& item, std::function<void()> done = {});
    // Runs the pass on from its next entry until a conversion is under way or the pass is over. While restored
    // entries run alone, the pass waits for them.
    void continueBatch();
    bool takesPartInBatch(const FileItem& item) const;
    void endBatch();

    std::shared_ptr<const ConversionJobService> m_service;
    ImageFormat m_targetFormat = defaultTargetFormat;
    bool m_preserveMetadata = defaultPreserveMetadata;
    double m_quality = defaultQuality;
    bool m_replaceOriginal = defaultReplaceOriginal;
    double m_batchProgress = 0.0;
    std::optional<Batch> m_batch;
    quint64 m_passes = 0;
};

} // namespace kv
