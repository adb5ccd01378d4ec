// SPDX-License-Identifier: MIT
#pragma once

#include "Tracer.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace kv::vtracer {

struct CommandLine {
    QString input;
    QString output;
    TraceOptions options;
};

// Reads "--name value" pairs. Every option takes a value; unknown options, missing or out-of-range values
// and a missing --input or --output give an error text instead.
std::variant<CommandLine, QString> parseCommandLine(const QStringList &arguments);

QString usageText();

} // namespace kv::vtracer
