// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Finds the files that travel with the application: the programs it runs ("Tools" subfolder) and its data.
// Roots are searched in order; within a root the "Tools" subfolder comes before the root itself.
class Resources {
public:
    // <exe dir>/Resources, then <exe dir>/../share/kestrovane.
    static Resources forApplication();
    // A single root; tests point this at a temporary folder.
    explicit Resources(QStringList roots);

    // The path of a program, or empty when no root has it.
    QString toolPath(const QString& name) const;
    // The path of a data file below a root (e.g. "Locales/en.json"), or empty.
    QString filePath(const QString& relativePath) const;

    const QStringList& roots() const { return m_roots; }

private:
    QStringList m_roots;
};

} // namespace kv
