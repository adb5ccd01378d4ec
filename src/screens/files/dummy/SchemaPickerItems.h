// SPDX-License-Identifier: MIT
#pragma once

class QComboBox;

namespace kv {

class DummyFileViewModel;

// Fills a saved-schema picker: the default entry (no data), then the model's saved schemas of its current
// format (their ids as data), with the model's selected schema chosen, or the default entry when none is.
void fillSchemaPicker(QComboBox& picker, const DummyFileViewModel& model);

} // namespace kv
