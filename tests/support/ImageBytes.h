// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

namespace kv::test {

// An animated WebP of two lossless frames of `frameSize`, 100 ms each: red, then blue.
QByteArray animatedWebP(QSize frameSize);

} // namespace kv::test
