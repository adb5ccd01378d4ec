// SPDX-License-Identifier: MIT
#include "engine/resize/ImageResizeService.h"
#include "platform/images/WebPCoder.h"
#include "workflows/ToolServices.h"

namespace kv {
namespace {

// Passes each resize request straight to the engine's ImageResizeService.
class EngineResizeService final : public ResizeJobService {
public:
    ResizeResult process(const QString& sourcePath, const ResizeSettings& settings) const override {
        return m_service.process(sourcePath, settings);
    }

private:
    // The engine service is constructed with WebPCoder::shared() as its coder.
    ImageResizeService m_service{WebPCoder::shared()};
};

} // namespace

// Each call builds a new, separate service object.
std::shared_ptr<const ResizeJobService> engineResizeService() {
    return std::make_shared<const EngineResizeService>();
}

} // namespace kv
