// SPDX-License-Identifier: MIT
#include "support/ExfatMount.h"
#include "support/ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace kv::test {

namespace {

// Searches PATH first, then /usr/sbin and /sbin, which a non-root PATH often leaves out. The
// result is empty when neither search finds the program.
QString findTool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
}

} // namespace

// The checks run in order, and only the first one that fails sets m_whyNot, so whyNot gives a
// single reason. mkfs is looked up once and then serves both the tool check and the formatting
// step below.
ExfatMount::ExfatMount() {
    const QString mkfs = findTool(QStringLiteral("mkfs.exfat"));
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a drive needs root");
    } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_whyNot = QStringLiteral("no /dev/fuse");
    } else if (mkfs.isEmpty() || findTool(QStringLiteral("mount.exfat-fuse")).isEmpty()) {
        m_whyNot = QStringLiteral("mkfs.exfat or mount.exfat-fuse is missing (exfatprogs, exfat-fuse)");
    } else if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("drive"))) {
        m_whyNot = QStringLiteral("no temporary folder");
    }
    if (!m_whyNot.isEmpty())
        return;
    const QString image = m_dir.filePath(QStringLiteral("drive.img"));
    QFile file(image);
    // Resizing the newly opened, empty file makes an image of 32 * 1024 * 1024 = 33554432 bytes.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(32 * 1024 * 1024)) {
        m_whyNot = QStringLiteral("cannot make the drive's image");
        return;
    }
    file.close();
    // runTool reports -1 when mkfs could not start or did not finish, so those cases count as
    // failures too.
    if (const ToolRun made = runTool(mkfs, {image}); made.exitCode != 0) {
        m_whyNot = QStringLiteral("mkfs.exfat failed: ") + QString::fromLocal8Bit(made.output);
        return;
    }
    // m_mounted stays false after any of the early returns above, so the destructor then tries no
    // unmount.
    m_mounted = mount();
}

bool ExfatMount::mount() {
    // The driver wants a block device when run by root: mount sets up a loop device, freed again on unmounting.
    const ToolRun mounted = runTool(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("exfat-fuse"),
                                                              QStringLiteral("-o"), QStringLiteral("loop"),
                                                              m_dir.filePath(QStringLiteral("drive.img")), path()});
    // Only a failure touches m_whyNot; a successful mount leaves it as it was.
    if (mounted.exitCode != 0)
        m_whyNot = QStringLiteral("cannot mount the drive: ") + QString::fromLocal8Bit(mounted.output);
    return mounted.exitCode == 0;
}

// Does nothing and returns false when the drive was never mounted. If umount fails, m_mounted
// stays true so the destructor tries again. If umount succeeds but mounting again fails, m_mounted
// becomes false and the destructor skips the drive.
bool ExfatMount::remount() {
    if (!m_mounted || runTool(QStringLiteral("umount"), {path()}).exitCode != 0)
        return false;
    m_mounted = mount();
    return m_mounted;
}

// When a plain umount fails, --lazy detaches the drive before m_dir's destructor, which runs after
// this body, removes the folder.
ExfatMount::~ExfatMount() {
    if (m_mounted && runTool(QStringLiteral("umount"), {path()}).exitCode != 0)
        runTool(QStringLiteral("umount"), {QStringLiteral("--lazy"), path()});
}

} // namespace kv::test
