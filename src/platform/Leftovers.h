// SPDX-License-Identifier: MIT
#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace kv::leftovers {

// What processes that died (killed, crashed, the machine switched off) left behind: the temporaries their
// ledgers noted (TemporaryLedger.h). A record nobody holds locked belongs to a process that is gone (a record is
// locked before it takes its name; one still being set up under a ".new" name is left while its maker runs); each
// temporary it notes is removed when the same file or folder is still there (same device and inode), and then
// the record goes. Nothing is ever removed by its name alone, so a user's file named like ours stays, and a
// record still held by a running process (another window of the application, a command) is left alone.
// Nor is anything removed that is not shaped like one of ours, whatever a record says: a hidden
// ".<name>.kv-XXXXXX" file, or a "kestrovane-<purpose>-XXXXXX" folder in the temporary folder; or a name reserved
// under the user's own name, which goes only while it is still the very empty, unchanged file that was made (a
// process killed between reserving a name and renaming its finished file over it). A temporary that
// cannot be reached now (its drive is not mounted) or removed stays noted, so that a later start tries again.

// The folder of the records every Kestrovane process keeps: "Kestrovane/temporaries" in the user's data folder.
QString recordFolder();

// Removes the abandoned records in `folder` and what they note; returns the temporaries removed.
QStringList removeAbandoned(const QString& folder);

// The same away from the calling thread, each removal printed as a line.
QFuture<QStringList> removeAbandonedInBackground(const QString& folder);

} // namespace kv::leftovers
