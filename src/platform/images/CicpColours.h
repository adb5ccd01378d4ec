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

    // The codes of a chunk's four bytes; nothing for any other length.
    static std::optional<CicpCodes> of(const QByteArray& chunk);

    // A PNG stores RGB over the full range, and its chunk must say so: one that says otherwise is malformed and
    // states nothing here.
    bool describesPngValues() const { return matrix == 0 && fullRange; }
    // Whether the primaries and transfer are codes defined so far (newer ones are unknown, not wrong).
    bool codesDefined() const { return primaries <= 22 && transfer <= 18; }
};

// An ICC profile (made by Little CMS) of the colours a cICP chunk states, for outputs that carry a profile.
// Empty where no profile states them soundly: a malformed chunk, a high dynamic range transfer (PQ, HLG) or any
// code outside the standard-range ones known here. The same chunk always gives the same bytes.
QByteArray iccProfileOfCicp(const QByteArray& chunk);

} // namespace kv::images
