// SPDX-License-Identifier: MIT
// Moving a file to its new name without ever replacing another item.
#include "rename/BatchRenameService.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "rename/FileMoves.h"

#include <QCryptographicHash>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kv {
namespace {

// The longest file name (one path component) the file systems we run on accept, in bytes.
constexpr qsizetype kMaxNameBytes = 255;
// How often a move is retried when its free name is taken at the last moment by someone else.
constexpr int kMaxMoveAttempts = 64;

// Whether any item (a dangling symbolic link included) holds the name. A name we cannot even look at counts
// as taken: the no-replace move is the final judge anyway.
bool itemExists(const QString& path, const FileMoveCalls& calls) {
    if (calls.exists(pathBytes(path).constData()) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString joinPath(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

void checkNameLength(const QString& path) { BatchRenameService::checkNewName(path); }

// Same spelling under letter case and Unicode normalisation: what a case-insensitive or normalising file
// system shows as one name.
bool sameNameIgnoringCaseAndForm(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C).toCaseFolded()
           == b.normalized(QString::NormalizationForm_C).toCaseFolded();
}

[[noreturn]] void throwMoveError(const PlatformError& error, const QString& source, const FileMoveCalls& calls) {
    switch (error.code()) {
    case EACCES:
    case EPERM: throw RenameError(RenameError::Case::PermissionDenied);
    case ENAMETOOLONG: throw RenameError(RenameError::Case::InvalidFileName);
    case ENOENT:
        if (!itemExists(source, calls))
            throw RenameError(RenameError::Case::FileNotFound);
        break;
    default: break;
    }
    throw RenameError(RenameError::Case::UnknownError, error.message());
}

// The first free variant of `target` (itself, base_1 ... base_9999, then a random one). `ownPath`, when given,
// counts as free: an item that already holds one of the variants can stay where it is.
QString freeName(const QString& target, const QString& ownPath, const FileMoveCalls& calls) {
    auto isFree = [&](const QString& candidate) {
        return (!ownPath.isEmpty() && candidate == ownPath) || !itemExists(candidate, calls);
    };
    if (isFree(target))
        return target;
    const QString folder = folderOf(target);
    const auto [base, extension] = BatchRenameService::splitFileName(nameOf(target));
    const QString dottedExtension = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (int i = 1; i <= 9999; ++i) {
        const QString candidate = joinPath(folder, base + QLatin1Char('_') + QString::number(i) + dottedExtension);
        if (isFree(candidate))
            return candidate;
    }
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return joinPath(folder, base + QLatin1Char('_') + random + dottedExtension);
}

// Moves `source` to the first free variant of `target`, retrying (a bounded number of times) when another
// writer takes the name between our look and the move. `ownPath` as for freeName.
QString moveToFreeName(const QString& source, const QString& target, const QString& ownPath,
                       const FileMoveCalls& moves, const BatchRenameService::BeforeMove& beforeMove) {
    for (int attempt = 0; attempt < kMaxMoveAttempts; ++attempt) {
        const QString wanted = freeName(target, ownPath, moves);
        if (wanted == source)
            return source;
        checkNameLength(wanted);
        try {
            if (beforeMove)
                beforeMove(wanted);
            moveWithoutReplacing(source, wanted, moves);
            return wanted;
        } catch (const PlatformError& error) {
            if (error.code() != EEXIST)
                throwMoveError(error, source, moves);
        }
    }
    throw RenameError(RenameError::Case::UnknownError, QStringLiteral("No free name for \"%1\"").arg(target));
}

// Puts a file parked under a temporary name back; never over another item.
void restoreFrom(const QString& temporary, const QString& source, const FileMoveCalls& moves) {
    try {
        moveWithoutReplacing(temporary, source, moves);
    } catch (const PlatformError&) {
        // Left under its temporary name rather than replacing whatever took its place.
    }
}

} // namespace

QString BatchRenameService::uniqueURL(const QString& target) { return freeName(target, QString(), FileMoveCalls::system()); }

QString BatchRenameService::stepAsideName(const QString& source, const QString& target) {
    const QByteArray names = pathBytes(source) + '\0' + pathBytes(target);
    const QByteArray digest = QCryptographicHash::hash(names, QCryptographicHash::Sha256).toHex().left(32);
    return joinPath(folderOf(source), QStringLiteral(".kv-rename-") + QString::fromLatin1(digest));
}

void BatchRenameService::checkNewName(const QString& target) {
    const qsizetype length = pathBytes(nameOf(target)).size();
    if (length > kMaxNameBytes)
        throw RenameError(RenameError::Case::InvalidFileName,
                          L("reason_name_too_long").arg(length).arg(kMaxNameBytes));
}

QString BatchRenameService::newNameProblem(const QString& fileName) {
    const qsizetype length = pathBytes(fileName).size();
    if (length > kMaxNameBytes)
        return L("rename_new_name_too_long").arg(length).arg(kMaxNameBytes);
    return {};
}

QString BatchRenameService::renameFile(const QString& source, const QString& target,
                                       const BeforeMove& beforeMove) const {
    struct stat sourceStat {};
    if (m_moves.lookUp(pathBytes(source).constData(), &sourceStat) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw RenameError(RenameError::Case::FileNotFound);
        if (error == EACCES)
            throw RenameError(RenameError::Case::PermissionDenied);
        throw RenameError(RenameError::Case::UnknownError, QString::fromLocal8Bit(std::strerror(error)));
    }
    // Byte for byte: two spellings of one name under another normalisation are different names here.
    if (source == target)
        return target;
    checkNameLength(target);

    struct stat targetStat {};
    if (m_moves.lookUp(pathBytes(target).constData(), &targetStat) == 0) {
        const bool sameItem = targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino;
        // A file system that ignores letter case (or normalisation) shows the new spelling as the file itself:
        // the same item, or (through some FUSE drivers, which number each spelling apart) a spelling its folder
        // does not list.
        const bool ownSpelling = sameNameIgnoringCaseAndForm(nameOf(source), nameOf(target))
                                 && (sameItem || m_moves.listed(pathBytes(target).constData()) == 0);
        if (ownSpelling) {
            // Step aside to a temporary name so the new spelling can be taken.
            QString temporary = stepAsideName(source, target);
            if (beforeMove)
                beforeMove(target);
            try {
                try {
                    moveWithoutReplacing(source, temporary, m_moves);
                } catch (const PlatformError& error) {
                    if (error.code() != EEXIST)
                        throw;
                    // Left there by an earlier move cut short and never settled: not ours to take.
                    temporary = joinPath(folderOf(source), QStringLiteral(".kv-rename-")
                                                               + QUuid::createUuid().toString(QUuid::WithoutBraces));
                    moveWithoutReplacing(source, temporary, m_moves);
                }
            } catch (const PlatformError& error) {
                throwMoveError(error, source, m_moves);
            }
            try {
                moveWithoutReplacing(temporary, target, m_moves);
                return target;
            } catch (const PlatformError& error) {
                if (error.code() == EEXIST) {
                    // Another item really holds the name (a second link to the same file, say).
                    try {
                        return moveToFreeName(temporary, target, QString(), m_moves, beforeMove);
                    } catch (...) {
                        restoreFrom(temporary, source, m_moves);
                        throw;
                    }
                }
                restoreFrom(temporary, source, m_moves);
                throwMoveError(error, source, m_moves);
            }
        }
        return moveToFreeName(source, target, source, m_moves, beforeMove);
    }

    try {
        if (beforeMove)
            beforeMove(target);
        moveWithoutReplacing(source, target, m_moves);
        return target;
    } catch (const PlatformError& error) {
        if (error.code() != EEXIST)
            throwMoveError(error, source, m_moves);
    }
    // Someone took the name between our look and the move.
    return moveToFreeName(source, target, source, m_moves, beforeMove);
}

} // namespace kv
