// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// A folder on a file system of its own that has no room left: a small tmpfs, filled up. Making one needs root
// (mount); `isValid()` is false elsewhere and the test skips. With `noFreeFiles`, the file system is out of
// file entries too, so not even an empty file or folder can be made.
class FullFolder {
public:
    explicit FullFolder(bool noFreeFiles = false);
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool isValid() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace kv::test
