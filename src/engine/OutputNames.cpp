// SPDX-License-Identifier: MIT
#include "engine/OutputNames.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace kv {
namespace {

// Far more than any folder holds of one name; past it the last error stands.
constexpr int maxCandidates = 10000;

QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// By the name's bytes: Qt's file classes cannot reach a name that is not UTF-8.
bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(pathBytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isPrevious(const QString& path, const std::optional<QString>& previous) {
    return previous && !previous->isEmpty() && absolute(*previous) == absolute(path);
}

// The finished contents are written and flushed once, then offered the candidate names in turn; only the
// same entry's earlier output is written over, as a file of its own that keeps that output's permissions.
template <typename Prepare, typename Replace>
QString place(const QString& planned, const std::optional<QString>& previous, Prepare prepare, Replace replace) {
    std::optional<SafeWrite::PreparedFile> prepared;
    for (int n = 1; n <= maxCandidates; ++n) {
        const QString candidate = numberedPath(absolute(planned), n);
        if (isPrevious(candidate, previous)) {
            replace(candidate);
            return candidate;
        }
        if (!prepared)
            prepared.emplace(prepare(candidate));
        if (prepared->placeUnlessTaken(candidate))
            return candidate;
    }
    throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(absolute(planned)), EEXIST);
}

} // namespace

QString numberedPath(const QString& path, int n) {
    if (n <= 1)
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString numbered = dot > 0 ? name.left(dot) + QStringLiteral(" %1").arg(n) + name.mid(dot)
                                     : name + QStringLiteral(" %1").arg(n);
    return QDir(info.path()).filePath(numbered);
}

QString placeOutputFile(const SafeWrite& writer, const QString& finishedFile, const QString& planned,
                        const std::optional<QString>& previous) {
    return place(
        planned, previous, [&](const QString& target) { return writer.prepareNew(target, finishedFile); },
        [&](const QString& target) { writer.commitReplacing(finishedFile, target); });
}

QString placeOutputBytes(const SafeWrite& writer, const QByteArray& bytes, const QString& planned,
                         const std::optional<QString>& previous) {
    return place(
        planned, previous, [&](const QString& target) { return writer.prepareNew(target, bytes); },
        [&](const QString& target) { writer.writeReplacing(target, bytes); });
}

QString claimOutputFolder(const std::function<QString(int)>& candidate, const std::optional<QString>& previous,
                          const std::function<void(const QString&)>& beforeCreating) {
    // The entry's own earlier folder first, wherever it stands among the candidates: a freed name before it
    // must not draw a re-run away from the set it is finishing.
    const QString previousPath = previous && !previous->isEmpty() ? absolute(*previous) : QString();
    for (int n = 1; !previousPath.isEmpty() && n <= maxCandidates; ++n) {
        const QString folder = absolute(candidate(n));
        if ((previousPath == folder || previousPath.startsWith(folder + QLatin1Char('/'))) && isFolder(folder))
            return folder;
    }
    for (int n = 1; n <= maxCandidates; ++n) {
        const QString folder = absolute(candidate(n));
        SafeWrite::makeFolder(QFileInfo(folder).absolutePath());
        if (beforeCreating)
            beforeCreating(folder);
        if (::mkdir(pathBytes(folder).constData(), 0777) == 0) // by the name's bytes (PathBytes.h)
            return folder;
        const int error = errno;
        if (error != EEXIST)
            throw PlatformError::fromErrno(QStringLiteral("Cannot create the folder \"%1\"").arg(folder), error);
    }
    throw PlatformError(QStringLiteral("No free folder name for \"%1\"").arg(candidate(1)), EEXIST);
}

} // namespace kv
