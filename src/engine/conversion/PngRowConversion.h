// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"

#include <QString>

#include <memory>
#include <optional>

namespace kv {

namespace images {
class PngRowReader;
}

// A large PNG converted into TIFF or BMP a row at a time, read straight from its file: neither the file, its
// picture nor the output is ever held whole. Only what needs nothing of the whole picture takes this way: a
// PNG stored upright, not interlaced, of 8-bit samples for TIFF (which otherwise keeps 16), in sRGB (or
// untagged) for BMP (which holds no profile), and for TIFF without metadata to carry and in sRGB or a colour
// space a profile states for its pixels. The output is what the whole-image route writes.
class PngRowConversion {
public:
    // Nothing when the file is no such PNG, or `target` is neither TIFF nor BMP.
    static std::optional<PngRowConversion> open(const QString& path, ImageFormat target, bool keepMetadata);
    PngRowConversion(PngRowConversion&&) noexcept;
    PngRowConversion& operator=(PngRowConversion&&) noexcept;
    ~PngRowConversion();

    // Writes the whole output into a new file at `output`. Throws ConversionError CannotReadImage when the
    // PNG's data turns out damaged or cut short, FailedToFinalize when the output cannot be written.
    void write(const QString& output);

private:
    PngRowConversion() = default;
    std::unique_ptr<images::PngRowReader> m_reader;
    QString m_path; // named in the reason when the data is cut short
    ImageFormat m_target = ImageFormat::Tiff;
    QByteArray m_iccProfile;
};

} // namespace kv
