// SPDX-License-Identifier: MIT
#include "support/PermissionsEnforced.h"

#include <QFile>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::test {

PermissionsEnforced::PermissionsEnforced() {
    // Version 3 of the header fills two data structs covering 64 capability bits. If capget fails,
    // nothing is dropped and m_dropped stays false.
    if (::syscall(SYS_capget, &m_header, m_saved) != 0)
        return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    // Only the effective set is cleared, and the permitted set is kept, so the destructor's capset
    // can restore the saved sets. CAP_TO_INDEX picks the struct and CAP_TO_MASK picks the bit.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN})
        reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
}

PermissionsEnforced::~PermissionsEnforced() {
    // The saved sets are put back only when the drop succeeded.
    if (m_dropped)
        ::syscall(SYS_capset, &m_header, m_saved);
}

bool PermissionsEnforced::canCreateIn(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    // O_EXCL makes open fail when .probe already exists, so a leftover probe reads as "cannot
    // create". A successful probe is removed.
    const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

} // namespace kv::test
