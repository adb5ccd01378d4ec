// SPDX-License-Identifier: MIT
#include "engine/conversion/ImageConversionService.h"
#include "workflows/ToolServices.h"

#include <QFileInfo>

namespace kv {
namespace {

// Adapts the engine's ImageConversionService to the ConversionJobService interface. Conversion and
// format detection pass straight through to the engine.
class EngineConversionService final : public ConversionJobService {
public:
    ProcessingResult convert(const QString& inputPath, const ConversionSettings& settings) const override {
        return m_service.convert(inputPath, settings);
    }
    QString replacingOutputPath(const QString& inputPath, const ConversionSettings& settings) const override {
        // A copy with replaceOriginal set, so the caller's settings stay unchanged, and an
        // absolute input path. The engine then derives the path a replacing conversion would
        // write.
        ConversionSettings replacing = settings;
        replacing.replaceOriginal = true;
        return m_service.outputPath(QFileInfo(inputPath).absoluteFilePath(), replacing.targetFormat, replacing);
    }
    QString detectFormat(const QString& path) const override { return ImageConversionService::detectFormat(path); }

private:
    ImageConversionService m_service;
};

} // namespace

// Each call builds a new, separate service object holding its own engine service.
std::shared_ptr<const ConversionJobService> engineConversionService() {
    return std::make_shared<const EngineConversionService>();
}

} // namespace kv
