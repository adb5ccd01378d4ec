// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/NameDistinctions.h"

#include <QFontMetrics>
#include <QString>

namespace kv {

// The name as a cell `width` wide shows it: whole when it fits, otherwise its start, an ellipsis and its end.
// The start keeps a few characters; the end gets up to two thirds of the room beside them, and more to keep the
// name's last number and extension whole (what tells generated files apart) beside three characters of the start.
// A run of digits in the start is shown whole or not at all; the end may begin inside one, for the end of a
// number reads as that ("…17143255.png"). The end is the whole extension and more, or nothing; it begins inside
// the name's last word only to tell the name from another; and the start never shows a piece of the extension.
// Characters are never split. Given a `distinction`, a name that would read like another shows more of its end,
// or else of its start, where the width allows.
QString shortenName(const QString& name, const QFontMetrics& metrics, int width, NameDistinction distinction = {});

} // namespace kv
