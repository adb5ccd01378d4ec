// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

class StreamingFile;

// A one-page PDF holding one line of text in a standard Type 1 font (which every reader has, so nothing is
// embedded), written to an exact size: the page alone when the target is not above it, else grown by a stream
// object of zero bytes that the cross-reference table lists, with any last few bytes as a comment line. The
// file always ends in a cross-reference table, its trailer, startxref and %%EOF, so it stays a valid PDF at
// every size.
class TextPagePdf {
public:
    struct Page {
        double width = 612;  // points
        double height = 792;
        QString text;        // Latin-1; other characters are written as "?"
        QByteArray font = "Helvetica";
        double fontSize = 12;
        double x = 50;       // left end of the baseline, points from the bottom left
        double baseline = 741.38;
    };

    explicit TextPagePdf(Page page);

    // The size of the page without padding.
    qint64 bareSize() const;
    // Writes the document at the file's current position: exactly `targetSize` bytes, or the bare page when
    // that is not smaller. Padding of any length costs one fixed block of memory. Returns the bytes written.
    qint64 write(StreamingFile& file, qint64 targetSize) const;

private:
    struct Layout {
        bool padded = false;
        qint64 padding = 0; // zero bytes in the padding stream
        qint64 filler = 0;  // bytes of the comment line before the cross-reference table
    };
    qint64 sizeOf(const Layout& layout) const;
    Layout layoutFor(qint64 targetSize) const;
    QByteArray tail(const Layout& layout, qint64 xrefOffset) const;

    QByteArray m_objects;        // header and the page's objects
    QList<qint64> m_offsets;     // of objects 1...
};

} // namespace kv
