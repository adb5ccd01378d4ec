// SPDX-License-Identifier: MIT
#include "dummy/DummyOutput.h"

#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <limits>

namespace kv {
namespace {

// Enough for any folder a person fills by hand, and a bound for a name function that never moves on.
constexpr qint64 maxNameAttempts = 100'000;

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

DummyOutputTarget DummyOutputTarget::exactly(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    return DummyOutputTarget{info.absolutePath(), 1, [name](qint64) { return name; }};
}

DummyFileResult placeOutput(StreamingFile& file, const DummyOutputTarget& target) {
    const QDir folder(target.folder);
    QString previous;
    qint64 number = target.number;
    for (qint64 attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const QString name = target.fileName ? target.fileName(number) : QString();
        if (!isPlainFileName(name))
            throw PlatformError::fromErrno(QStringLiteral("Cannot name a file \"%1\"").arg(name), EINVAL);
        if (name == previous)
            break; // the same name again: no further number to try
        const QString path = folder.absoluteFilePath(name);
        if (file.placeNew(path))
            return DummyFileResult{QDir::cleanPath(path), number, file.size()};
        previous = name;
        if (number == std::numeric_limits<qint64>::max())
            break;
        ++number;
    }
    throw PlatformError::fromErrno(
        QStringLiteral("Cannot create \"%1\"").arg(folder.absoluteFilePath(previous)), EEXIST);
}

} // namespace kv

namespace kv {

QString intendedPath(const DummyOutputTarget& target) {
    const QString name = target.fileName ? target.fileName(target.number) : QString();
    return QDir(target.folder).absoluteFilePath(name);
}

DummyFileError writeFailure(DummyFileError::Case writerCase, const DummyOutputTarget& target,
                            const PlatformError& error) {
    // The system's message names the hidden temporary; its errno says the same without it.
    const QString cause = error.code() != 0 ? QString::fromLocal8Bit(std::strerror(error.code())) : error.message();
    return DummyFileError(writerCase, QStringLiteral("%1: %2.").arg(QDir::toNativeSeparators(intendedPath(target)), cause));
}

} // namespace kv
