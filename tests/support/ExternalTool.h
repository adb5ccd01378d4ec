// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::test {

// What a program run to check an output said.
struct ToolRun {
    int exitCode = -1; // -1 when it could not start or did not finish
    QByteArray output; // standard output and error together
};

// Runs a validator program (unzip, qpdf, pdftotext, ...) to its end, with a generous time limit.
ToolRun runTool(const QString& program, const QStringList& arguments);

} // namespace kv::test
