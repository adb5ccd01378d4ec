// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv::bench {

// Thrown by the command line's parsing when it meets --help or -h where an option may stand: whatever else the
// line holds, the run prints the help and does nothing more.
struct HelpAsked {};

// Whether `argument`, standing where an option may, asks for the help.
bool asksForHelp(const QString& argument);

// Prints "kvengine <command>: <problem>", the command's usage and where to find the rest to standard error;
// returns the usage exit code, 2. With no command, the usage of every command.
int usageError(const QString& command, const QString& problem);

// Prints the help to standard output: every command with its options, the resize presets and modes, and the
// formats, each list taken from the engine's own tables. Returns 0.
int printHelp();

} // namespace kv::bench
