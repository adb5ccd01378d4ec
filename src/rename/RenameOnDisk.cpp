// SPDX-License-Identifier: MIT
// Moving a file to its new name without ever replacing another item.
#include "rename/BatchRenameService.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "rename/FileMoves.h"
#include "rename/NativePath.h"

#include <QCryptographicHash>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <optional>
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

[[noreturn]] void throwMoveError(const PlatformError& error, const QString& source, const QString& target,
                                 const FileMoveCalls& calls) {
    switch (error.code()) {
    case EACCES:
    case EPERM: throw RenameError(RenameError::Case::PermissionDenied);
    case ENAMETOOLONG: throw RenameError(RenameError::Case::InvalidFileName);
    case EILSEQ:
    case EINVAL:
        // The name keeps bytes of the old one that are not UTF-8, and this drive takes names in UTF-8 only (FAT,
        // exFAT and NTFS drives, some network shares).
        if (carriesRawBytes(nameOf(target)))
            throw RenameError(RenameError::Case::InvalidFileName, L("reason_name_not_utf8"));
        break;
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

void tell(const BatchRenameService::BeforeMove& beforeMove, const QString& destination, const QString& parkedAt) {
    if (beforeMove)
        beforeMove({destination, parkedAt});
}

// Moves `source` to the first free variant of `target`, retrying (a bounded number of times) when another
// writer takes the name between our look and the move; each attempt is told first. `ownPath` as for freeName.
// `knownAs` is the file's own name: `source` itself, or the name it had before it was parked at `source`, which
// is then told with each attempt and named in errors (never the parking name).
QString moveToFreeName(const QString& source, const QString& target, const QString& ownPath,
                       const FileMoveCalls& moves, const BatchRenameService::BeforeMove& beforeMove,
                       const QString& knownAs) {
    const QString parkedAt = source == knownAs ? QString() : source;
    for (int attempt = 0; attempt < kMaxMoveAttempts; ++attempt) {
        const QString wanted = freeName(target, ownPath, moves);
        if (wanted == source)
            return source;
        checkNameLength(wanted);
        try {
            tell(beforeMove, wanted, parkedAt);
            moveWithoutReplacing(source, wanted, moves);
            return wanted;
        } catch (const PlatformError& error) {
            if (error.code() != EEXIST)
                throwMoveError(parkedAt.isEmpty() ? error : moveFailure(knownAs, wanted, error.code()), source, wanted,
                               moves);
        }
    }
    throw RenameError(RenameError::Case::UnknownError,
                      QStringLiteral("No free name for \"%1\"").arg(shownName(nameOf(target))));
}

// What a parking name starts with: it says what the file is doing there, and is never hidden.
constexpr char kParkingStart[] = "kestrovane-renaming";
// How many numbered parking names are tried after the first, before a random one.
constexpr int kNumberedParkingNames = 8;

// The parking name of the file `name`, told apart by `tag` ("" for the first, "(2)" for the next ...): the start,
// the tag, "-" and the name. A name too long for that keeps as much of its start as fits, whole characters only,
// and a digest of the whole name in place of the rest, so that two long names rarely share one.
QString parkingFileName(const QString& name, const QString& tag) {
    const QByteArray start = QByteArray(kParkingStart) + tag.toLatin1() + '-';
    const QByteArray bytes = pathBytes(name);
    if (start.size() + bytes.size() <= kMaxNameBytes)
        return QString::fromLatin1(start) + name;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
    qsizetype keep = kMaxNameBytes - start.size() - 1 - digest.size();
    while (keep > 0 && (uchar(bytes[keep]) & 0xC0) == 0x80)
        --keep;
    return pathFromBytes(start + bytes.left(keep) + '~' + digest);
}

// A parking name no other move derives, for when every derived one is taken.
QString randomParkingName(const QString& source) {
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return joinPath(folderOf(source), parkingFileName(nameOf(source), QLatin1Char('(') + tag + QLatin1Char(')')));
}

// Why a parked file stays parked, naming where it is: the one message that names a parking name, since the
// person needs it to find the file.
RenameError leftParked(const QString& source, const QString& parked, const QString& reason) {
    return RenameError(RenameError::Case::UnknownError, L("reason_rename_left_parked")
                                                            .arg(shownName(nameOf(source)), reason,
                                                                 shownName(nameOf(parked))));
}

// Takes a parked file out after its new spelling could not be given: back to its old name (nothing returned),
// else, when that was taken meanwhile, to the first free variant of it (where the file now lives). Throws,
// naming where the file is, when it can go nowhere.
std::optional<QString> leaveParking(const QString& parked, const QString& source, const FileMoveCalls& moves,
                                    const BatchRenameService::BeforeMove& beforeMove) {
    try {
        moveWithoutReplacing(parked, source, moves);
        return std::nullopt;
    } catch (const PlatformError& error) {
        if (error.code() != EEXIST)
            throw leftParked(source, parked, QString::fromLocal8Bit(std::strerror(error.code())));
    }
    try {
        return moveToFreeName(parked, source, QString(), moves, beforeMove, source);
    } catch (const RenameError& error) {
        throw leftParked(source, parked,
                         error.kind() == RenameError::Case::UnknownError ? error.detail() : error.message());
    }
}

// A new spelling of the file's own name where the file system finds the file under it: the file steps aside to
// a visible parking name, then takes the new spelling. Each step is told first with the parking name (a random
// one included), so that a kill at any step leaves a note that finds the file.
QString renameThroughParking(const QString& source, const QString& target, const FileMoveCalls& moves,
                             const BatchRenameService::BeforeMove& beforeMove) {
    // An item under a derived name was left by an earlier move cut short and never settled: not ours to take.
    QStringList candidates = BatchRenameService::parkingNames(source);
    candidates.removeIf([&](const QString& name) { return itemExists(name, moves); });
    QString parked;
    try {
        for (;;) {
            const bool random = candidates.isEmpty();
            parked = random ? randomParkingName(source) : candidates.takeFirst();
            tell(beforeMove, target, parked);
            try {
                moveWithoutReplacing(source, parked, moves);
                break;
            } catch (const PlatformError& error) {
                // Taken since we looked: the next one. A random one taken is a failure like any other.
                if (error.code() != EEXIST || random)
                    throw;
            }
        }
    } catch (const PlatformError& error) {
        throwMoveError(moveFailure(source, target, error.code()), source, target, moves);
    }
    try {
        moveWithoutReplacing(parked, target, moves);
        return target;
    } catch (const PlatformError& error) {
        if (error.code() != EEXIST) {
            if (const std::optional<QString> elsewhere = leaveParking(parked, source, moves, beforeMove))
                return *elsewhere;
            throwMoveError(moveFailure(source, target, error.code()), source, target, moves);
        }
    }
    // Another item really holds the new spelling (a second link to the same file, say): a free variant of it.
    try {
        return moveToFreeName(parked, target, QString(), moves, beforeMove, source);
    } catch (const RenameError&) {
        if (const std::optional<QString> elsewhere = leaveParking(parked, source, moves, beforeMove))
            return *elsewhere;
        throw;
    }
}

} // namespace

QString BatchRenameService::uniqueURL(const QString& target) { return freeName(target, QString(), FileMoveCalls::system()); }

QStringList BatchRenameService::parkingNames(const QString& source) {
    const QString folder = folderOf(source);
    const QString name = nameOf(source);
    QStringList names{joinPath(folder, parkingFileName(name, QString()))};
    for (int number = 2; number <= kNumberedParkingNames + 1; ++number)
        names.append(joinPath(folder, parkingFileName(name, QStringLiteral("(%1)").arg(number))));
    return names;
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

QString BatchRenameService::unparkToFreeName(const QString& parked, const QString& knownAs, const QString& target,
                                             const FileMoveCalls& calls, const BeforeMove& beforeMove) {
    return moveToFreeName(parked, target, QString(), calls, beforeMove, knownAs);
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
        if (ownSpelling)
            return renameThroughParking(source, target, m_moves, beforeMove);
        return moveToFreeName(source, target, source, m_moves, beforeMove, source);
    }

    try {
        tell(beforeMove, target, QString());
        moveWithoutReplacing(source, target, m_moves);
        return target;
    } catch (const PlatformError& error) {
        if (error.code() != EEXIST)
            throwMoveError(error, source, target, m_moves);
    }
    // Someone took the name between our look and the move.
    return moveToFreeName(source, target, source, m_moves, beforeMove, source);
}

} // namespace kv
