// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Localization.h"
#include "platform/SafeWrite.h"
#include "platform/UserFiles.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace kv {

// A job that replaces its input puts its result in the input's place, or removes the input, only while the input
// is still the file the job read: an editor's save over it meanwhile (a new file renamed over the name, or the
// file written anew) is newer work than the result, and stays. The job notes the input when it begins
// (userfiles::fingerprint: device, inode, size and modification time); nothing noted means nothing to compare.

// The check SafeWrite runs just before the input goes: it throws `Error(changed, reason)`, naming the file, when
// the input is no longer the file noted.
template <typename Error>
SafeWrite::BeforeReplacing unchangedSinceRead(const QString& input, const QByteArray& asRead,
                                              typename Error::Case changed) {
    return [input, asRead, changed] {
        if (!asRead.isEmpty() && userfiles::fingerprint(input) != asRead)
            throw Error(changed, L("reason_changed_file_left").arg(QFileInfo(input).fileName()));
    };
}

} // namespace kv
