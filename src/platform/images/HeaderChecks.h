// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

namespace kv::images {

// Checks of file headers that Qt's readers do not make before they allocate or decode.

// The logical screen a GIF declares (its decoder allocates this canvas); an empty size when unreadable.
QSize gifScreenSize(const QByteArray& fileBytes);

} // namespace kv::images
