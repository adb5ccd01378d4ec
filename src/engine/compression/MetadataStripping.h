// SPDX-License-Identifier: MIT
#pragma once

// The planners behind StrippedOriginal.h, one a format: each walks a file's structure and plans the copy without
// its metadata, picture data and colour statements byte for byte as they are.

#include "engine/compression/FilePieces.h"
#include "engine/compression/StrippedOriginal.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kv {

namespace userfiles {
class OpenFile;
}

namespace stripping {

// The file is not laid out as its format lays files out: a length past its end, a box or segment that cannot be.
struct NotFollowed {};

// Exact reads of a file's structure.
class Reader {
public:
    explicit Reader(userfiles::OpenFile& file);
    qint64 size() const { return m_size; }
    // `length` bytes at `offset`; NotFollowed when they are not all in the file, or are more than any part of a
    // file's structure (as against its pixels) comes near.
    QByteArray at(qint64 offset, qint64 length) const;

private:
    userfiles::OpenFile& m_file;
    qint64 m_size;
};

// The file read a window at a time, for walks from part to part: a file of countless small parts costs a read
// per window, not several per part, and a walk forward reads each byte once.
class Window {
public:
    explicit Window(const Reader& file) : m_file(file) {}
    uchar byteAt(qint64 at) { return uchar(from(at, 1).front()); }
    // `length` bytes at `at` (as many as Reader::at gives); NotFollowed past the end of the file.
    QByteArray bytes(qint64 at, qint64 length) { return from(at, length).first(length).toByteArray(); }
    // The bytes from `at` to the end of the window, at least `length` of them; valid until the next call.
    // NotFollowed when fewer than `length` are left in the file.
    QByteArrayView from(qint64 at, qint64 length);

private:
    const Reader& m_file;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

// JPEG: the JFIF and Adobe segments, the colour profile and every segment of the picture's coding stay; the
// first EXIF segment's orientation stays in an EXIF segment of its own; everything else, and whatever follows the
// end marker, goes.
FilePieces strippedJpeg(const Reader& file);
// PNG: the critical chunks and the ancillary ones that shape how the pixels look stay; text, eXIf, time and
// private chunks go. `orientation` stays as an eXIf chunk of its own.
FilePieces strippedPng(const Reader& file, int orientation);
// WebP: the picture's chunks and its colour profile stay, EXIF and XMP go; `orientation` stays as an EXIF chunk
// of its own.
FilePieces strippedWebP(const Reader& file, int orientation);
// TIFF (and BigTIFF), in place: the first directory keeps only the tags that lay out and colour its picture (the
// orientation among them); what the others pointed to, sub-directories with their pictures included, is
// overwritten with zeros, as is every later directory. The file keeps its size, and every offset stays true.
FilePieces strippedTiff(const Reader& file);
// HEIF, in place: the data of EXIF and XMP items is overwritten with an empty EXIF block or XMP packet (the
// orientation of a HEIF file lies in its boxes, which stay). The file keeps its size.
FilePieces strippedHeif(const Reader& file);

} // namespace stripping
} // namespace kv
