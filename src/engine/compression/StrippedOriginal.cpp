// SPDX-License-Identifier: MIT
#include "engine/compression/StrippedOriginal.h"

#include "engine/Errors.h"
#include "engine/compression/MetadataStripping.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageTypes.h"

#include <QtEndian>

#include <algorithm>

namespace kv {
namespace stripping {

// No part of a file's structure comes near this; only pixels do, and they are copied, never read whole.
constexpr qint64 largestStructure = qint64(32) << 20;

// The file's size is read once here; every bounds check in at is made against this figure.
Reader::Reader(userfiles::OpenFile& file) : m_file(file), m_size(file.size()) {}

QByteArray Reader::at(qint64 offset, qint64 length) const {
    // Compared as length against m_size - offset, never offset + length against m_size, so no sum
    // can overflow. Any request over 32 MiB is refused as structure no real file has.
    if (offset < 0 || length < 0 || length > largestStructure || offset > m_size || length > m_size - offset)
        throw NotFollowed{};
    QByteArray bytes = m_file.readAt(offset, length);
    // A read that returns fewer bytes than asked for counts as structure that cannot be followed.
    if (bytes.size() != length)
        throw NotFollowed{};
    return bytes;
}

QByteArrayView Window::from(qint64 at, qint64 length) {
    constexpr qint64 windowBytes = qint64(1) << 17;
    // Refills only when the range lies outside the held bytes. For example, holding [0, 131072), a
    // request for 4 bytes at 131070 reloads from 131070. A refill holds at least `length` bytes,
    // otherwise 128 KiB or the rest of the file.
    if (at < m_start || length > m_start + m_bytes.size() - at) {
        m_start = at;
        m_bytes = m_file.at(at, std::max(length, std::min(windowBytes, m_file.size() - at)));
    }
    return QByteArrayView(m_bytes).sliced(at - m_start);
}

} // namespace stripping

QByteArray orientationOnlyExif(int orientation) {
    // Values of 1 or outside 2-8 give an empty block, so callers add no EXIF at all.
    if (orientation < 2 || orientation > 8)
        return {};
    // Little-endian header, one directory of one entry (0x0112, SHORT, 1 value), no directory after it.
    QByteArray block("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\0\0\0\0\0\0\0\0", 26);
    // Byte 18 is the entry's value field: an 8-byte header, a 2-byte count, then tag, type and
    // count (8 bytes).
    qToLittleEndian(quint16(orientation), block.data() + 18);
    return block;
}

std::optional<FilePieces> strippedOriginal(userfiles::OpenFile& file, const QString& typeIdentifier, int orientation) {
    const stripping::Reader reader(file);
    FilePieces pieces;
    try {
        if (typeIdentifier == types::jpeg)
            pieces = stripping::strippedJpeg(reader);
        else if (typeIdentifier == types::png)
            pieces = stripping::strippedPng(reader, orientation);
        else if (typeIdentifier == types::webp)
            pieces = stripping::strippedWebP(reader, orientation);
        else if (typeIdentifier == types::tiff)
            pieces = stripping::strippedTiff(reader);
        else if (typeIdentifier == types::heic || typeIdentifier == types::heif)
            pieces = stripping::strippedHeif(reader);
        else
            return std::nullopt;
    } catch (const stripping::NotFollowed&) {
        // Both kinds of failure reach the caller alike, as metadata that could not be removed.
        throw CompressionError(CompressionError::Case::FailedToFinalize, L("reason_metadata_not_removed"));
    } catch (const FilePieces::TooScattered&) {
        throw CompressionError(CompressionError::Case::FailedToFinalize, L("reason_metadata_not_removed"));
    }
    // Pieces that copy the whole file unchanged mean nothing was stripped, so no copy is returned.
    if (pieces.isWholeOf(reader.size()))
        return std::nullopt;
    return pieces;
}

} // namespace kv
