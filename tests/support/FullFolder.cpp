// SPDX-License-Identifier: MIT
#include "support/FullFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kv::test {

// Without root, or when the mount fails, this returns with m_mounted false, so isValid is false
// and the destructor leaves the folder alone. nr_inodes=8 caps the file entries as well as the 64
// KiB of space.
FullFolder::FullFolder(bool noFreeFiles) {
    const QByteArray path = QFile::encodeName(m_dir.path());
    const char* options = noFreeFiles ? "size=64k,nr_inodes=8,mode=0777" : "size=64k,mode=0777";
    if (::geteuid() != 0 || ::mount("tmpfs", path.constData(), "tmpfs", 0, options) != 0)
        return;
    m_mounted = true;
    // Fill every block, then (when asked) every file entry.
    const int fd = ::open((path + "/fill").constData(), O_WRONLY | O_CREAT, 0600);
    static const char block[4096] = {};
    // Writes stop at the first write that fails or writes nothing, which happens once the 64 KiB
    // is used up. A failed open skips the loop.
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    // Makes empty files until open fails, which with only 8 file entries comes long before 64
    // tries. Nothing more can then be created.
    for (int i = 0; noFreeFiles && i < 64; ++i) {
        const int entry = ::open((path + "/entry" + QByteArray::number(i)).constData(), O_WRONLY | O_CREAT, 0600);
        if (entry < 0)
            break;
        ::close(entry);
    }
}

FullFolder::~FullFolder() {
    // MNT_DETACH unmounts even while something still uses the folder, so m_dir can remove it
    // afterwards.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

} // namespace kv::test
