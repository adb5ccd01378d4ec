// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::bench::jsonlines {

// Standard output carries the JSON lines and nothing else, so that a reader can parse every line. Takes the
// process's standard output for them and points file descriptor 1 at standard error: diagnostic lines, a
// library's messages and what children inherit land there. Call once, first thing.
void takeStandardOutput();

// Writes `json` (one whole JSON text, no line break in it) and a line break to the JSON lines in one piece:
// lines written at once from several threads never interleave. Any thread.
void write(const QByteArray& json);

// Writes `text` and a line break where the JSON lines go: for the help, which a run prints instead of them.
void writeText(const QByteArray& text);

} // namespace kv::bench::jsonlines
