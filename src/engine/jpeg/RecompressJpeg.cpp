// SPDX-License-Identifier: MIT
#include "engine/jpeg/RecompressJpeg.h"

#include "engine/jpeg/JpegCodec.h"

#include <cstdio>

namespace kv {

int recompressJPEG(const char* inputPath, const char* outputPath, int quality) {
    if (!inputPath || !outputPath)
        return 0;
    // "e": close-on-exec, so programs started by other jobs meanwhile inherit no descriptor.
    std::FILE* input = std::fopen(inputPath, "rbe");
    if (!input)
        return 0;
    const auto pixels = jpeg::decode(input);
    std::fclose(input);
    if (!pixels)
        return 0;
    std::FILE* output = std::fopen(outputPath, "wbe");
    if (!output)
        return 0;
    const bool written = jpeg::encode(output, *pixels, quality);
    const bool closed = std::fclose(output) == 0;
    return written && closed ? 1 : 0;
}

} // namespace kv
