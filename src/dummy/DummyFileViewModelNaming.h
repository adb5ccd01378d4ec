// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyImageFormat.h"
#include "schema/DummyDocumentFormat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kv::dummynames {

// A typed setting read as a number: an optional sign, then ASCII digits only, within signed 64 bits.
// Anything else (empty, spaces, decimals, too large) is no number.
std::optional<std::int64_t> parseNumber(const QString& text);

// `value` × `factor`, or nothing when the product leaves the signed 64-bit range.
std::optional<std::int64_t> multiplied(std::int64_t value, std::int64_t factor);
// `value` + `addend`, or nothing when the sum leaves the signed 64-bit range.
std::optional<std::int64_t> added(std::int64_t value, std::int64_t addend);

// A byte count as it appears in a generated file's name: decimal units, KB without decimals, MB with one and
// GB with two, trailing zeros dropped, no spaces, the same in every locale ("10KB", "1.5MB", "1GB").
QString byteCountText(std::int64_t bytes);

// `number` in decimal, zero-padded to as many digits as `paddingBound` has.
QString numberText(std::int64_t number, std::int64_t paddingBound);

// What a batch's file names are made of: "dummy_" + part + number + "." + extension. The part is empty when
// the settings give no size, row count or dimensions ("dummy_7.png").
struct NamePattern {
    QString part;      // "800x600_", "10KB_", "100rows_" or empty
    QString extension; // "png", "jpg", "txt", ...

    QString prefix() const { return QStringLiteral("dummy_") + part; }
    QString name(std::int64_t number, std::int64_t paddingBound) const;
    // The number a file of this pattern carries: after the prefix (or, for any pattern, after plain
    // "dummy_"), before "." + extension (letter case counts). Nothing for a name of another pattern.
    std::optional<std::int64_t> numberIn(const QString& fileName) const;
};

// The names of images by their sides, of row documents (CSV, JSON) by their rows and of sized documents by
// their bytes; a part that is not given is left out.
NamePattern imageNamePattern(DummyImageFormat format, std::optional<std::int64_t> width,
                             std::optional<std::int64_t> height);
NamePattern documentNamePattern(DummyDocumentFormat format, std::optional<std::int64_t> byteCount,
                                std::optional<std::int64_t> rows);

// The part of an image's name: "800x600_" when both sides are given.
QString imagePart(std::optional<std::int64_t> width, std::optional<std::int64_t> height);
// The part of a sized document's name: "10KB_" for a byte count.
QString sizePart(std::optional<std::int64_t> byteCount);
// The part of a row document's name: "100rows_" for a row count.
QString rowsPart(std::optional<std::int64_t> rows);

// The highest number any entry of `folder` carries in `pattern` (anything that exists counts, folders
// included); 0 when there is none or the folder cannot be listed.
std::int64_t highestNumberIn(const QString& folder, const NamePattern& pattern);

} // namespace kv::dummynames
