// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace kv {

// Writing user-visible files so that no reader ever sees half a file and no input is lost:
// everything is first written complete to a temporary file in the destination folder, flushed to disk,
// then moved into place by a single rename. Failures throw PlatformError and leave no temporary behind.
class SafeWrite {
public:
    // The write(2) used for file contents; tests substitute one that fails (a full disk, say).
    using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;
    // Called once the new file is complete, just before it takes the place of the file at its destination or an
    // input is removed; it throws to leave that file as it is (the caller's file changed meanwhile, say). The new
    // file then goes.
    using BeforeReplacing = std::function<void()>;
    // The calls a move without replacing tries first, each returning 0 or -1 with errno as the system's do;
    // tests substitute ones that refuse the way a drive without them does (FAT and exFAT through FUSE).
    struct NoReplaceCalls {
        std::function<int(const char* from, const char* to)> renameNoReplace; // renameat2(RENAME_NOREPLACE)
        std::function<int(const char* from, const char* to)> link;
        static const NoReplaceCalls& system();
    };

    SafeWrite();
    explicit SafeWrite(WriteFunction write);
    SafeWrite(WriteFunction write, NoReplaceCalls calls);

    // Writes `bytes` to `path`, replacing whatever file is there in one step; the file keeps its permissions.
    void writeReplacing(const QString& path, const QByteArray& bytes, const BeforeReplacing& check = {}) const;
    // Writes `bytes` to `path` only if no file of that name exists (EEXIST otherwise), atomically.
    void writeNew(const QString& path, const QByteArray& bytes) const;

    // Copies or moves the finished file `source` (any folder, any file system) to `destination`, which is
    // replaced in one step. `source` is left in place.
    void commitReplacing(const QString& source, const QString& destination, const BeforeReplacing& check = {}) const;

    // A finished file written once beside its destinations and flushed, waiting for a free name; removed unless
    // placed. It takes the usual permissions of a new file, never those of a taken name it steps around.
    class PreparedFile {
    public:
        PreparedFile(PreparedFile&& other) noexcept;
        PreparedFile& operator=(PreparedFile&&) = delete;
        ~PreparedFile();
        // Gives the file the name `path` (in the folder it was prepared for) unless a file of that name exists:
        // false then, and the file waits for another name.
        bool placeUnlessTaken(const QString& path);

    private:
        friend class SafeWrite;
        PreparedFile(QString temporary, NoReplaceCalls calls)
            : m_temporary(std::move(temporary)), m_calls(std::move(calls)) {}
        QString m_temporary;
        NoReplaceCalls m_calls;
    };
    // Prepares the contents of the finished file `source`, or `bytes`, for a new file in `destination`'s folder.
    PreparedFile prepareNew(const QString& destination, const QString& source) const;
    PreparedFile prepareNew(const QString& destination, const QByteArray& bytes) const;

    // Replaces the input file `input` by the finished file `source`, placed at `output`:
    // same path: renamed over the input in one step; another path: placed without replacing any file,
    // and only then is the input removed. On any failure the input is untouched, and when the input cannot be
    // removed, or `check` throws just before it is, the new file is taken away again. The new file keeps the
    // input's permissions.
    void replaceInput(const QString& input, const QString& source, const QString& output,
                      const BeforeReplacing& check = {}) const;

    // Renames a file (or link) without replacing: renameat2(RENAME_NOREPLACE); link + unlink where the file
    // system lacks it; and where it has neither (FAT and exFAT through FUSE), a rename over a reservation of the
    // name made exclusively (TemporaryLedger::reserveName). EEXIST when the target name is taken. Same file
    // system only.
    static void moveNoReplace(const QString& from, const QString& to,
                              const NoReplaceCalls& calls = NoReplaceCalls::system());

    // Whether renameat2(RENAME_NOREPLACE) failed with `error` because the file system does not offer it (EINVAL
    // through FUSE), and whether link(2) failed because the file system or the item has no hard links (EPERM on
    // FAT and exFAT, a folder).
    static bool noReplaceRenameMissing(int error);
    static bool hardLinksMissing(int error);

    // Creates the folder and any missing parents.
    static void makeFolder(const QString& path);

    // Writes all `size` bytes at the descriptor's position, again after EINTR; a write that takes nothing means
    // the disk is full (ENOSPC). Failures throw PlatformError naming `path`.
    static void writeAll(const WriteFunction& write, int fd, const char* data, qint64 size, const QString& path);
    // The permissions a new file gets under this process's umask, for files that mkstemp made private.
    static mode_t newFileMode();

private:
    // Writes `bytes` (or the contents of `sourceFile`) into a new temporary file beside `destination`;
    // returns its path. It takes the permissions of the file at `modeFrom` (default: `destination`) when
    // one is there.
    QString writeTemporaryBeside(const QString& destination, const QByteArray* bytes, const QString* sourceFile,
                                 const QString* modeFrom = nullptr) const;

    WriteFunction m_write;
    NoReplaceCalls m_calls;
};

} // namespace kv
