// SPDX-License-Identifier: MIT
#include "support/ExternalTool.h"
#include "support/Patience.h"

#include <QProcess>

namespace kv::test {

// Output and error are merged into one buffer. A start failure, a run past patienceMs or a crash
// gives exitCode -1 with whatever output could be read.
ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(patienceMs) || process.exitStatus() != QProcess::NormalExit)
        return ToolRun{-1, process.readAll()};
    return ToolRun{process.exitCode(), process.readAll()};
}

} // namespace kv::test
