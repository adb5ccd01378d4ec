// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// A small exFAT drive mounted through FUSE, as a memory card or USB stick shows itself: no hard links, no rename
// that refuses a taken name, names that ignore letter case. Made from a 32 MiB image in a temporary folder;
// unmounted and removed with the object. Mounting needs root, /dev/fuse, a free loop device and the exfatprogs
// and exfat-fuse tools: elsewhere `isMounted()` is false and `whyNot()` says why, for the test to skip.
class ExfatMount {
public:
    ExfatMount();
    ~ExfatMount();
    ExfatMount(const ExfatMount&) = delete;
    ExfatMount& operator=(const ExfatMount&) = delete;

    bool isMounted() const { return m_mounted; }
    // The drive's top folder.
    QString path() const { return m_dir.filePath(QStringLiteral("drive")); }
    QString whyNot() const { return m_whyNot; }
    // Unmounts the drive and mounts it again, as a card taken out and put back: its files are numbered anew.
    // False when it could not be mounted again.
    bool remount();

private:
    bool mount();

    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace kv::test
