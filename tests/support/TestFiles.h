// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QString>

namespace kv::test {

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Writes a small shell script and makes it executable.
void writeScript(const QString& path, const QByteArray& body);
// Names of the entries of a folder, hidden ones included, sorted.
QStringList folderEntries(const QString& folder);

} // namespace kv::test
