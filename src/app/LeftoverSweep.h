// SPDX-License-Identifier: MIT
#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace kv {

class Preferences;

// At start-up, what an earlier run that was killed or quit mid-job left behind: its job folders in the
// temporary folder and the hidden temporaries beside the files the image tools read and wrote. Only our own
// names are removed, and only those no running job holds (Leftovers.h).
namespace leftoversweep {

// The folders our temporaries may sit in: those of the stored lists' inputs and outputs, the chosen output
// folders and the default one. Reads only the stored settings (main thread, no file is opened).
QStringList foldersToSweep(Preferences& preferences);

// Sweeps the folders and the temporary folder; returns what was removed. Any thread.
QStringList sweep(const QStringList& folders, const QString& temporaryRoot);

// Reads the settings here; decodes the stored lists and sweeps away from the main thread.
QFuture<QStringList> start(Preferences& preferences);

} // namespace leftoversweep
} // namespace kv
