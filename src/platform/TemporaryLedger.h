// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace kv {

// What tells one file or folder from any other, also from a later one that got the same inode number: its device,
// inode and, where the file system keeps them, its birth time and the inode's generation (which changes each time
// an inode number is given out again).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornSeconds = 0; // 0 with 0 nanoseconds: the file system keeps no birth time
    quint32 bornNanoseconds = 0;
    quint32 generation = 0; // 0: the file system tells none

    // The identity of what is at `path` (a link itself, not what it leads to), or of an open descriptor.
    static std::optional<FileIdentity> at(const QByteArray& path);
    static std::optional<FileIdentity> of(int fd);
    QByteArray text() const;
    static std::optional<FileIdentity> fromText(const QByteArray& text);
    bool operator==(const FileIdentity& other) const = default;
};

// An empty file made only to hold a name (TemporaryLedger::reserveName): what it was when made, and when.
struct Reservation {
    FileIdentity identity;
    qint64 modifiedSeconds = 0;
    quint32 modifiedNanoseconds = 0;

    // The reservation of the file open at `fd`, just made.
    static std::optional<Reservation> of(int fd);
    QByteArray text() const;
    static std::optional<Reservation> fromText(const QByteArray& text);
    // Whether `path` is still this very file, empty and unchanged since it was made: nobody's work is in it.
    bool isStillAt(const QByteArray& path) const;
};

// The temporaries a process makes: the hidden files that grow beside their destination until they take their
// real name, and the private job folders in the temporary folder. Each is noted before it is made, with what it
// turned out to be (device and inode) once made, and struck off once it has its real name or is gone. The notes
// are kept in memory, so that quitting can remove what is still there, and, once a record folder is given, in a
// record file of the process's own there, locked for as long as the process lives: a later start removes
// exactly what a process that died left behind, and never a file or folder of anybody else's, whatever its
// name, nor anything of a process that still runs (Leftovers.h).
class TemporaryLedger {
public:
    // Notes in memory only, until keepRecordIn.
    TemporaryLedger();
    // A record with nothing left in it is removed; one that still notes something is left for a later start.
    ~TemporaryLedger();
    TemporaryLedger(const TemporaryLedger&) = delete;
    TemporaryLedger& operator=(const TemporaryLedger&) = delete;

    // The process's own ledger, through which every writer makes its temporaries.
    static TemporaryLedger& process();

    // How a record file comes to be; tests change it to see what a sweep finds half-way.
    struct RecordSetup {
        // Made without a name, locked, then named (false: named at once, as where the file system cannot make
        // a file without a name).
        bool unnamedFirst = true;
        // Runs once the file is made and before it is locked.
        std::function<void()> beforeLocking;
    };
    // Also keeps the notes in a new record file in `folder` (made when missing), locked by this process before
    // any sweep can take it for a record. False when it cannot be made; the notes then stay in memory only.
    bool keepRecordIn(const QString& folder);
    bool keepRecordIn(const QString& folder, const RecordSetup& setup);
    QString recordPath() const;

    // Makes a new empty file, private to this user and open for reading and writing, named `prefix` and six
    // random letters or digits, in `folder`. Returns its descriptor and sets `path`. Throws PlatformError (the
    // system's reason, or ECANCELED once the process has stopped writing, unless `evenWhileQuitting`: the
    // process's own bookkeeping is still saved then).
    int makeFile(const QString& folder, const QString& prefix, QString& path, bool evenWhileQuitting = false);
    // Makes a new private folder the same way in `parent`; returns its path.
    QString makeFolder(const QString& parent, const QString& prefix);
    // Reserves the name `path` for a finished file that is renamed over it next, where a file system offers
    // neither a rename that refuses a taken name nor hard links: makes it a new, empty file, only when nothing
    // has that name (EEXIST otherwise), and notes it with what it is. Returns its descriptor. Struck off like a
    // temporary once renamed over or removed; a process that dies in between leaves it noted, and a later start
    // (or quitting) removes it while it is still that same empty file, so it is never left looking like
    // finished work. Throws PlatformError with the system's reason.
    int reserveName(const QString& path);
    // The temporary or reservation at `path` took its real contents or was removed: it is no longer this
    // process's to clean.
    void strikeOff(const QString& path);

    // Removes every temporary still noted (a folder with everything in it) and strikes it off; returns the paths.
    QStringList removeAll();
    // How many temporaries are noted now.
    qsizetype count() const;
    // At the end of a clean exit: the record goes when nothing is left in it, and is no longer kept.
    void closeRecord();

    // For tests: ends the way a killed process does, the record left as it is and no longer locked.
    void abandon();

private:
    struct Noted {
        std::optional<FileIdentity> identity; // none until made
        std::optional<Reservation> reservation; // only for a reserved name
    };
    // The record's lines for one noted temporary or reservation.
    static QByteArray lines(const QByteArray& path, const Noted& noted);
    void writeLine(const QByteArray& line);
    void startRecordAfresh();
    // Notes a new name in `folder` (and what will be there, when that is known already) and returns it.
    QByteArray noteBeforeMaking(const QByteArray& folder, const QString& prefix,
                                const std::optional<FileIdentity>& identity = std::nullopt);
    void noteMade(const QByteArray& path, int fd);
    void forget(const QByteArray& path);

    mutable std::mutex m_mutex;
    QHash<QByteArray, Noted> m_noted;
    int m_record = -1;
    qint64 m_recordSize = 0;
    QByteArray m_recordPath;
};

} // namespace kv
