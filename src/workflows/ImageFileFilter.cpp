// SPDX-License-Identifier: MIT
#include "workflows/ImageFileFilter.h"

#include "platform/ContentTypes.h"
#include "platform/Log.h"

#include <QFileInfo>

namespace kv {
namespace {
// Gives the literal words true and false for the decision lines, where QString::number would print
// a bool as 1 or 0.
QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// A content type, when one can be told for the path, decides alone through typeIdentifiers, and
// the extension is then never looked at. Only when none comes back does the lower-cased suffix
// decide.
bool ImageFileFilter::accepts(const QString& path) const {
    const QFileInfo info(path);
    if (const std::optional<QString> type = contentTypeOfFile(path)) {
        const bool supported = typeIdentifiers.contains(*type);
        if (printDecisions)
            log::debug(log::Marker::Step, "isImageFile",
                       QStringLiteral("UTI %1, isSupported=%2 for %3").arg(*type, yesNo(supported), info.fileName()));
        return supported;
    }
    // suffix() takes what follows the last dot, so a.b.JPG is checked as jpg.
    const QString extension = info.suffix().toLower();
    const bool supported = extensions.contains(extension);
    if (printDecisions)
        log::debug(
            log::Marker::Step, "isImageFile",
            QStringLiteral("fallback by extension (%1) = %2 for %3").arg(extension, yesNo(supported), info.fileName()));
    return supported;
}

} // namespace kv
