// SPDX-License-Identifier: MIT
#pragma once
// A folder that ignores letter case, as a FAT or exFAT drive shows one, made of a real folder here: a look-up
// finds a file under any spelling of its name, a name is taken when any spelling of it is, and the folder lists
// each file under the one spelling it has.

#include "platform/PathBytes.h"
#include "rename/FileMoves.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::test {

struct CaseInsensitiveFolder {
    // How the drive numbers its files: the same item for every spelling (the kernel's FAT and exFAT), or each
    // spelling numbered apart (some FUSE drivers).
    enum class Numbering { SameItem, ApartBySpelling };

    // The calls of a move on such a drive.
    static FileMoveCalls calls(Numbering numbering) {
        FileMoveCalls calls = FileMoveCalls::system();
        calls.lookUp = [numbering](const char* path, struct stat* st) {
            const QByteArray found = spelled(path);
            if (::lstat(found.constData(), st) != 0)
                return -1;
            if (numbering == Numbering::ApartBySpelling && found != QByteArray(path))
                st->st_ino ^= qHash(QByteArray(path)) | 1;
            return 0;
        };
        calls.exists = [](const char* path) {
            struct stat st {};
            return ::lstat(spelled(path).constData(), &st);
        };
        calls.unlink = [](const char* path) { return ::unlink(spelled(path).constData()); };
        calls.renameNoReplace = [plain = calls.renameNoReplace](const char* from, const char* to) {
            if (taken(to)) {
                errno = EEXIST;
                return -1;
            }
            return plain(spelled(from).constData(), to);
        };
        calls.link = [](const char* from, const char* to) {
            if (taken(to)) {
                errno = EEXIST;
                return -1;
            }
            return ::link(spelled(from).constData(), to);
        };
        calls.rename = [](const char* from, const char* to) {
            return ::rename(spelled(from).constData(), spelled(to).constData());
        };
        return calls;
    }

private:
    // The path as the folder spells it: the entry whose name equals this one's under letter case, else the path.
    static QByteArray spelled(const char* path) {
        const QString wanted = pathFromBytes(QByteArray(path));
        const QFileInfo info(wanted);
        const QDir folder = info.dir();
        for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
                return pathBytes(folder.filePath(name));
        return QByteArray(path);
    }
    static bool taken(const char* path) {
        struct stat st {};
        return ::lstat(spelled(path).constData(), &st) == 0;
    }
};

} // namespace kv::test
