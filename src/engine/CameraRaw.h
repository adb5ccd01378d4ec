// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ContentTypes.h"
#include "platform/Localization.h"

#include <QFileInfo>
#include <QString>

namespace kv {

// A camera's raw photo is never compressed, converted or resized. Most raw formats are TIFF files inside whose
// first image is a small preview, and every reader here would take that preview for the whole file (and Replace
// Original would then leave the preview alone). A name that says raw ("photo.dng", "DSC_0001.NEF") is refused by
// that name, before anything is read; a DNG under another name is refused by its content (ImageSource).
template <typename Error>
void refuseCameraRaw(const QString& path) {
    const QFileInfo file(path);
    if (isCameraRawType(contentTypeForFileName(file.fileName())))
        throw Error(Error::Case::CannotReadImage,
                    L("reason_camera_raw_named").arg(file.fileName(), file.suffix().toUpper()));
}

} // namespace kv
