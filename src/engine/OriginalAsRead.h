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
// is still the file the job read: an editor's save over it meanwhile (a new file renamed over the name, the file
// written anew in place even with its size and times put back, a save through a link to it) is newer work than
// the result, and stays. The job notes the input when it begins (userfiles::fingerprint); nothing noted means
// nothing to compare.

// The check SafeWrite runs just before the input goes: it throws `Error(changed, reason)`, naming the file, when
// the input is no longer the file noted, with a reason saying whether it was left changed or is gone.
template <typename Error>
SafeWrite::BeforeReplacing unchangedSinceRead(const QString& input, const QByteArray& asRead,
                                              typename Error::Case changed) {
    return [input, asRead, changed] {
        if (asRead.isEmpty() || userfiles::unchangedSince(input, asRead))
            return;
        const QString name = QFileInfo(input).fileName();
        // Deleted or moved away (or a link left leading nowhere): there is nothing left as it is now.
        if (!userfiles::exists(input))
            throw Error(changed, L("reason_changed_file_gone").arg(name));
        throw Error(changed, L("reason_changed_file_left").arg(name));
    };
}

} // namespace kv
