// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// Why a file could not be written, as one sentence for people. A file in the system's temporary folder is one
// of our own intermediates: the folder is named with the system's text ("The temporary folder /tmp cannot be
// written: No space left on device."), never the intermediate itself. Any other file is named by its name.
QString whyNotWritten(const QString& path, int error);

// Writes a job's intermediate file whole. Throws PlatformError whose message is whyNotWritten().
void writeIntermediateFile(const QString& path, const QByteArray& bytes);

} // namespace kv
