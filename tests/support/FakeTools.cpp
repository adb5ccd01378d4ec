// SPDX-License-Identifier: MIT
#include "support/FakeTools.h"

#include "support/TestFiles.h"

#include <QDir>

namespace kv::test {

// "Tools" is made only when the temporary folder exists, the same condition isValid reports.
FakeTools::FakeTools() {
    if (m_dir.isValid())
        QDir(m_dir.path()).mkpath(QStringLiteral("Tools"));
}

QString FakeTools::install(const QString& relativePath, const QByteArray& body) const {
    const QString path = filePath(relativePath);
    // The recording line runs before the body, so arguments are kept even when the body exits at
    // once. printf '%s\n' puts one argument per line, and ">" overwrites the file, so only the
    // last run survives.
    writeScript(path, "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n" + body);
    return path;
}

// SkipEmptyParts drops empty lines, so an empty argument vanishes, and a run with no arguments
// gives an empty list.
QStringList FakeTools::recordedArguments(const QString& folder) const {
    return QString::fromUtf8(readFile(filePath(folder + QStringLiteral("/arguments"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace kv::test
