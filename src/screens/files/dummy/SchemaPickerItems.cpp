// SPDX-License-Identifier: MIT
#include "screens/files/dummy/SchemaPickerItems.h"

#include "dummy/DummyFileViewModel.h"
#include "platform/Localization.h"

#include <QComboBox>

namespace kv {

void fillSchemaPicker(QComboBox& picker, const DummyFileViewModel& model) {
    // Each call rebuilds the list from scratch, so calling it again never duplicates entries.
    picker.clear();
    picker.addItem(L("schema_default_name"), QString());
    for (const SavedSchema& saved : model.savedSchemas())
        if (saved.format == model.documentFormat())
            picker.addItem(saved.name, saved.id.toString(QUuid::WithoutBraces));
    const std::optional<QUuid>& selected = model.selectedSchemaId();
    // A selected id not in the list, such as one of another format, gives -1 from findData;
    // std::max then falls back to index 0, the default entry.
    const int at = selected ? picker.findData(selected->toString(QUuid::WithoutBraces)) : 0;
    picker.setCurrentIndex(std::max(at, 0));
}

} // namespace kv
