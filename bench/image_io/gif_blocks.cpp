// SPDX-License-Identifier: MIT
// Decodes GIFs of many large undelayed blocks through ImageSource: a 4096 x 4096 screen and blocks of 4095 x 4095
// (not the whole screen, so their first image is all of them), each coding a single pixel, left on the screen,
// cleared or restored after it (disposal 1, 2 or 3). The work should follow the file and the screen whatever
// the disposal. Prints one JSON line per file with the best time of several rounds in milliseconds.
//
// Usage: kv_gif_blocks_bench [ROUNDS]
#include "platform/images/ImageSource.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdlib>

namespace {

void little16(QByteArray &bytes, int value) {
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

QByteArray gifOfLargeBlocks(int blocks, int disposal) {
    QByteArray gif("GIF89a");
    little16(gif, 4096);
    little16(gif, 4096);
    gif.append(QByteArray("\x81\0\0", 3)); // a global table of 4 colours
    gif.append(QByteArray("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12));
    for (int i = 0; i < blocks; ++i) {
        gif.append(QByteArray("\x21\xF9\x04", 3));
        gif.append(char(disposal << 2));
        gif.append(QByteArray(4, '\0')); // no delay, no transparency, the terminator
        gif.append(',');
        little16(gif, 0);
        little16(gif, 0);
        little16(gif, 4095);
        little16(gif, 4095);
        gif.append('\0');
        // Codes of 3 bits: clear, colour i % 3, end: one pixel, the rest left as it was.
        const int codes = 4 | (i % 3) << 3 | 5 << 6;
        gif.append(QByteArray("\x02\x02", 2));
        gif.append(char(codes & 0xFF));
        gif.append(char(codes >> 8));
        gif.append('\0');
    }
    gif.append(';');
    return gif;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTextStream output(stdout);
    for (const int blocks : {30, 200}) {
        for (const int disposal : {1, 2, 3}) {
            const QByteArray gif = gifOfLargeBlocks(blocks, disposal);
            double best = 1e300;
            for (int round = 0; round < rounds; ++round) {
                QElapsedTimer timer;
                timer.start();
                const auto source = kv::ImageSource::fromData(gif);
                if (!source || !source->decodeFirstImage()) {
                    output << "decoding failed: " << blocks << " blocks, disposal " << disposal << Qt::endl;
                    return 1;
                }
                best = std::min(best, timer.nsecsElapsed() / 1e6);
            }
            output << QStringLiteral(R"({"blocks":%1,"disposal":%2,"bytes":%3,"decode_ms":%4})")
                          .arg(blocks)
                          .arg(disposal)
                          .arg(gif.size())
                          .arg(best, 0, 'f', 1)
                   << Qt::endl;
        }
    }
    return 0;
}
