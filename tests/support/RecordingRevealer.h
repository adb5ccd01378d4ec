// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/FileRevealer.h"
#include "workflows/FileItem.h"

#include <QList>
#include <QStringList>

namespace kv::test {

// Notes every file it is asked to show in its folder, and shows none.
class RecordingRevealer final : public FileRevealer {
public:
    bool reveal(const QString& path) override {
        revealed.append(path);
        return true;
    }
    QStringList revealed;
};

// Whether every entry's job has ended (none pending or under way).
inline bool jobsEnded(const QList<FileItem>& files) {
    for (const FileItem& file : files) {
        const auto kind = file.status.kind();
        if (kind == ProcessingStatus::Kind::Pending || kind == ProcessingStatus::Kind::Processing)
            return false;
    }
    return true;
}

} // namespace kv::test
