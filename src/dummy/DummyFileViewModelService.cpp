// SPDX-License-Identifier: MIT
// The real writers behind the model's job interface, apart from the rest of the model so that tests with a
// fake writer do not link the writers.
#include "dummy/DummyFileViewModelTypes.h"

namespace kv {

namespace {

// The writers of a real dummy file service.
class ServiceWriter final : public DummyFileJobService {
public:
    DummyFileResult write(const DummyFileRequest& request, const DummyOutputTarget& target) const override {
        if (request.kind == DummyFileType::Image)
            return m_service.generateImage(request.image, target);
        return m_service.generateDocument(request.document, target);
    }

private:
    DummyFileService m_service;
};

} // namespace

std::shared_ptr<const DummyFileJobService> makeDummyFileJobService() { return std::make_shared<ServiceWriter>(); }

} // namespace kv
