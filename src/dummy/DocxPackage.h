// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class StreamingFile;

// The smallest word-processing package that opens in a word processor: five XML parts holding one paragraph,
// stored in a ZIP archive, grown to a target size by a part of zero bytes.
namespace docx {

// One prebuilt package part.
struct StructureFile {
    QByteArray data; // UTF-8
    QString relativePath;
    qint64 uncompressedSize = 0;
};

// The path and content type of the zero-byte part that brings a package to its target size.
inline const QString paddingPath = QStringLiteral("word/media/padding.bin");

// The five parts in archive order, for a paragraph of `bodyText` (characters XML forbids are dropped) and
// the creation time `created` (UTC, whole seconds).
QList<StructureFile> buildStructureFiles(const QString& bodyText, const QDateTime& created);

// The size of a package of `parts` and nothing else: the smallest document they make.
qint64 minimumSize(const QList<StructureFile>& parts);

// Writes a package of exactly `targetSize` bytes (at least minimumSize(parts)) into `file`: the parts, then
// the zero-byte part when there is room for its headers; a shortfall too small for those (1 to 120 bytes) is
// made up by blank space after the root element of the smallest part. Returns the size written.
qint64 writePackage(const QList<StructureFile>& parts, qint64 targetSize, StreamingFile& file);

} // namespace docx
} // namespace kv
