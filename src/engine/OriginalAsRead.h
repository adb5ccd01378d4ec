// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/SafeWrite.h"
#include "platform/UserFiles.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <sys/stat.h>

namespace kv {

// A job that replaces its input puts its result in the input's place, or removes the input, only while the input
// is still the file the job read: an editor's save over it meanwhile (a new file renamed over the name, the file
// written anew in place even with its size and times put back, a save through a link to it) is newer work than
// the result, and stays. The job notes the input when it begins (userfiles::fingerprint: which file, and a hash
// of its bytes, read once more beside the decoder's own reading); nothing noted means nothing to compare. Times
// decide nothing, so a drive that fakes them cannot hide a save, and a chmod, a hard link or an attribute, which
// leave the bytes as they were, refuse nothing.

// What a job notes of its input before it reads it. Replacing, always: the input goes only while it is still so.
// Into a folder, only a note of the file's bytes, which tells a read that failed because the file was saved over
// meanwhile; one of what could not be read at all (a folder, a FIFO) would only hide why.
inline QByteArray originalBeforeReading(const QString& input, bool replacing) {
    QByteArray noted = userfiles::fingerprint(input);
    return replacing || userfiles::fingerprintHoldsBytes(noted) ? noted : QByteArray();
}

// Whether nothing at all is at the path, not even a link leading nowhere (which is no input's own doing since the
// job began, unless the job noted what it led to).
inline bool nothingAt(const QString& path) {
    struct stat info {};
    return ::lstat(pathBytes(path).constData(), &info) != 0;
}

// Throws `Error(changed, reason)`, naming the file, when the input is no longer the file noted, or gone; with
// nothing noted, only when nothing is at its path any more. The reason says whether it was left changed or is gone.
template <typename Error>
void refuseChangedOriginal(const QString& input, const QByteArray& asRead, typename Error::Case changed) {
    const bool gone = !userfiles::exists(input);
    if (asRead.isEmpty() ? !nothingAt(input) : !gone && userfiles::unchangedSince(input, asRead))
        return;
    const QString name = QFileInfo(input).fileName();
    // Deleted or moved away (or a link left leading nowhere): there is nothing left as it is now.
    if (gone)
        throw Error(changed, L("reason_changed_file_gone").arg(name));
    throw Error(changed, L("reason_changed_file_left").arg(name));
}

// The check SafeWrite runs just before the input goes. Once the input is found as read, `placing` (when set) is
// told of the result about to take a place, before it does.
template <typename Error>
SafeWrite::BeforeReplacing unchangedSinceRead(const QString& input, const QByteArray& asRead,
                                              typename Error::Case changed, std::function<void()> placing = {}) {
    // Told once: a result placed beside the input is checked again before the input goes.
    return [input, asRead, changed, placing = std::move(placing), told = std::make_shared<bool>(false)] {
        if (!asRead.isEmpty())
            refuseChangedOriginal<Error>(input, asRead, changed);
        if (placing && !std::exchange(*told, true))
            placing();
    };
}

// Runs a job on its input. When it fails and the input is gone, or no longer the file noted, that is what
// happened, and what the job says: a file copied over the input while it was decoded reads as damaged, a deleted
// one as a bare "No such file or directory".
template <typename Error, typename Work>
auto onOriginalAsRead(const QString& input, const QByteArray& asRead, typename Error::Case changed, Work work) {
    try {
        return work();
    } catch (const Error& error) {
        if (error.kind() != changed)
            refuseChangedOriginal<Error>(input, asRead, changed);
        throw;
    } catch (const kv::Error&) {
        refuseChangedOriginal<Error>(input, asRead, changed);
        throw;
    }
}

} // namespace kv
