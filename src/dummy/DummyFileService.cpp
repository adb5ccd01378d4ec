// SPDX-License-Identifier: MIT
#include "dummy/DummyFileService.h"

#include "dummy/DummyDocumentGenerator.h"
#include "dummy/DummyImageGenerator.h"

namespace kv {

// Both generators are made once here; the document generator is handed its own Faker for the "en"
// locale.
DummyFileService::DummyFileService()
    : m_imageGenerator(std::make_unique<DummyImageGenerator>()),
      m_documentGenerator(std::make_unique<DummyDocumentGenerator>(std::make_unique<mimicore::Faker>("en"))) {}

// Defaulted here, where both generator types are complete, because a unique_ptr can only delete a
// type whose definition is visible.
DummyFileService::~DummyFileService() = default;

DummyFileResult DummyFileService::generateImage(const DummyImageSettings& settings,
                                                const DummyOutputTarget& target) const {
    // Forwards unchanged; any DummyFileError thrown by the generator passes straight through to
    // the caller.
    return m_imageGenerator->generateImage(settings, target);
}

DummyFileResult DummyFileService::generateDocument(const DummyDocumentSettings& settings,
                                                   const DummyOutputTarget& target) const {
    return m_documentGenerator->generateDocument(settings, target);
}

} // namespace kv
