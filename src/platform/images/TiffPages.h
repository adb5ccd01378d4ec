// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace kv::images {

// The pages of a TIFF file, classic or BigTIFF, by walking its chain of image directories (bounded, loops cut
// short); 1 for anything else. Qt's reader counts only the first page of some files, and one page too few would let
// a multi-page file be replaced by its first page. A directory the file was cut before still counts.
int tiffPageCount(const QByteArray &bytes);

// Whether the first page of a classic TIFF file ends past the end of the file: its directory, values its
// directory keeps elsewhere, or one of the strips or tiles it lists. False for anything it cannot tell (BigTIFF, a
// directory without strips).
bool tiffFirstPageEndsEarly(const QByteArray &bytes);

// What the first directory of a TIFF file says of itself and of the images it points to. Readers read that
// directory alone, and in a camera's raw file (DNG, and the TIFF-based NEF, ARW, PEF...) or a scan that puts a
// small preview first it is not the file's picture.
struct TiffFirstDirectory {
    quint64 width = 0;  // its own image's pixels, as its tags give them; 0 when it has none
    quint64 height = 0;
    bool cameraRaw = false;         // it carries a DNGVersion tag: the picture is raw sensor data
    bool reducedResolution = false; // NewSubfileType (or the older SubfileType) calls it a reduced copy
    bool largerSubImage = false;    // one of its SubIFDs holds an image wider or taller than its own

    // Whether reading the first directory reads the file's whole picture.
    bool isThePicture() const { return !cameraRaw && !reducedResolution && !largerSubImage; }
};

// Nothing for anything but a TIFF, or one whose first directory lies past its end.
std::optional<TiffFirstDirectory> tiffFirstDirectory(const QByteArray &bytes);

} // namespace kv::images
