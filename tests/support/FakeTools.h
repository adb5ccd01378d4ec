// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Resources.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kv::test {

// A resources folder of the test's own, with an empty "Tools" folder, whose programs are small shell scripts.
// Each script first records the arguments it was given, one per line, in "arguments" beside itself.
class FakeTools {
public:
    FakeTools();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relativePath) const { return m_dir.filePath(relativePath); }
    kv::Resources resources() const { return kv::Resources({m_dir.path()}); }

    // Writes an executable script at `relativePath` (e.g. "Tools/pngquant") and returns its path.
    QString install(const QString& relativePath, const QByteArray& body) const;
    // The arguments of the last run of a script in `folder`.
    QStringList recordedArguments(const QString& folder = QStringLiteral("Tools")) const;

private:
    QTemporaryDir m_dir;
};

} // namespace kv::test
