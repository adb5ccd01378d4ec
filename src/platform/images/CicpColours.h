// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <optional>

namespace kv::images {

// The colours a PNG's cICP chunk states, coded as video formats code them: colour primaries, transfer
// characteristics, matrix coefficients and whether the values use the full range.
struct CicpCodes {
    int primaries = 0;
    int transfer = 0;
    int matrix = 0;
    bool fullRange = false;
    bool narrowRange = false; // the range byte is 0; any other byte but 1 is neither

    // The codes of a chunk's four bytes; nothing for any other length.
    static std::optional<CicpCodes> of(const QByteArray& chunk);

    // A PNG stores RGB, and its chunk must say so, over the full range or the narrow one of video (16 to 235 in
    // 8 bits): one that says otherwise is malformed and states nothing here.
    bool describesPngValues() const { return matrix == 0 && (fullRange || narrowRange); }
    // Whether the primaries and transfer are codes defined so far: not reserved, nor newer ones (unknown, not
    // wrong).
    bool codesDefined() const {
        const bool primariesDefined = primaries == 1 || primaries == 2 || (primaries >= 4 && primaries <= 12)
                                      || primaries == 22;
        const bool transferDefined = transfer == 1 || transfer == 2 || (transfer >= 4 && transfer <= 18);
        return primariesDefined && transferDefined;
    }
    // Whether the transfer is one of high dynamic range (PQ, HLG), which no profile states.
    bool highDynamicRange() const { return transfer == 16 || transfer == 18; }
};

// An ICC profile (made by Little CMS) of the colours a cICP chunk states, for outputs that carry a profile: of
// the values over the full range, as they are once widened (NarrowRange.h) where the chunk says narrow. Empty
// where no profile states them soundly: a malformed chunk, a high dynamic range transfer (PQ, HLG) or any code
// outside the standard-range ones known here. The same chunk always gives the same bytes.
QByteArray iccProfileOfCicp(const QByteArray& chunk);

// Whether a cICP chunk decides the colours over every other statement of the file: a profile states them
// (iccProfileOfCicp), or they are of a high dynamic range no profile states, and then nothing here states them.
// Values it says are in the narrow range are then widened to the full range wherever an output cannot say so.
bool cicpDecides(const QByteArray& chunk);

} // namespace kv::images
