// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv {

// The folder that stands for everything one resize job wrote, found from one path of it (an output, or an
// input that lies in such a folder). Icon sets, image sets, responsive and custom sets are the folder that
// holds their files; Android sets are the outer folder above the density folders. Looks no further up than
// the grandparent; anything else gives the folder that holds the path.
QString resizeExportRoot(const QString& path);

} // namespace kv
