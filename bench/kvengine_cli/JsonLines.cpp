// SPDX-License-Identifier: MIT
#include "JsonLines.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace kv::bench::jsonlines {
namespace {

std::mutex g_mutex;
int g_out = STDOUT_FILENO; // where the lines go: the process's standard output as it was given

} // namespace

void takeStandardOutput() {
    std::fflush(stdout);
    // Kept out of children: only this process writes lines.
    const int kept = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (kept < 0)
        return; // no standard output to keep
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(kept);
        return;
    }
    g_out = kept;
}

void write(const QByteArray& json) { writeText(json); }

void writeText(const QByteArray& text) {
    const QByteArray line = text + '\n';
    const std::lock_guard lock(g_mutex);
    const char* at = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(g_out, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return; // the reader is gone: nothing to tell it
        }
        at += written;
        left -= written;
    }
}

} // namespace kv::bench::jsonlines
