// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileService.h"
#include "dummy/DummyImageFormat.h"
#include "schema/DocumentSchema.h"
#include "schema/DummyDocumentFormat.h"
#include "schema/SavedSchema.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

// What the dummy tool makes: an image or a document. The raw values are stored and are also the keys of
// the names shown.
enum class DummyFileType { Image, Document };
QString rawValue(DummyFileType type);
std::optional<DummyFileType> dummyFileTypeFromRaw(const QString& raw);
QList<DummyFileType> allDummyFileTypes();

// The unit of a document's target size: 1000 bytes or 1,000,000 bytes. Raw values "KB" and "MB".
enum class FileSizeUnit { Kb, Mb };
QString rawValue(FileSizeUnit unit);
std::optional<FileSizeUnit> fileSizeUnitFromRaw(const QString& raw);
std::int64_t byteFactor(FileSizeUnit unit);

// A setting that keeps a batch from starting, and the text that says so beside it: which field and the
// values it takes.
struct DummySettingsProblem {
    enum class Field { Width, Height, Rows, FileSize, NumberOfFiles };
    Field field;
    QString message;
};

// One file of a batch as its writer gets it: the kind, and the settings of that kind as values.
struct DummyFileRequest {
    DummyFileType kind = DummyFileType::Image;
    DummyImageSettings image;
    DummyDocumentSettings document;
};

// What the batch needs of the writers: one file written under the target's first free name. Called on worker
// threads, one file at a time per model. Failures are thrown (kv::Error).
class DummyFileJobService {
public:
    virtual ~DummyFileJobService() = default;
    virtual DummyFileResult write(const DummyFileRequest& request, const DummyOutputTarget& target) const = 0;
};

// The dummy file service's writers, a service of its own for each model.
std::shared_ptr<const DummyFileJobService> makeDummyFileJobService();

} // namespace kv
