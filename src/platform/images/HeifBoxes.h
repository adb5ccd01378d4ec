// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::images {

// The EXIF orientation (1-8) equal to the rotation and mirroring ("irot", "imir") a HEIF file applies to its
// primary image; 1 when it applies none or the boxes cannot be read.
int heifOrientation(const QByteArray& fileBytes);

// The type of the file's primary item as its "infe" box names it ("hvc1", "av01", "unci", ...); empty when the
// boxes cannot be read.
QByteArray heifPrimaryItemType(const QByteArray& fileBytes);

} // namespace kv::images
