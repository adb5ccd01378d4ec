// SPDX-License-Identifier: MIT
#include "platform/TextPagePdf.h"

#include "platform/StreamingFile.h"

#include <QList>

namespace kv {
namespace {

// Padding is written in blocks of at most 1 << 20 = 1048576 bytes, so the zero buffer stays that
// size however long the padding is.
constexpr qint64 zeroBlockSize = 1 << 20;

QByteArray number(double value) {
    // Two decimals with a trailing ".00" dropped: 612 gives "612", 741.38 gives "741.38" and 12.5
    // gives "12.50".
    return QByteArray::number(value, 'f', 2).replace(".00", "");
}

// A PDF literal string: parentheses and backslashes escaped.
QByteArray literal(const QString& text) {
    QByteArray out = "(";
    for (const QChar c : text) {
        // A character at or above U+0100 has no single byte, so it becomes '?'. Lower ones are
        // written as their Latin-1 byte.
        const char byte = c.unicode() < 256 ? char(c.unicode()) : '?';
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += byte;
    }
    return out + ")";
}

QByteArray paddingHeader(qint64 objectNumber, qint64 length) {
    // The padding object's number follows the page's objects. With five objects it is "6 0 obj",
    // and /Length is the count of zero bytes.
    return QByteArray::number(objectNumber) + " 0 obj\n<< /Length " + QByteArray::number(length) + " >>\nstream\n";
}
const QByteArray paddingTrailer = "\nendstream\nendobj\n";

QByteArray filler(qint64 size) {
    if (size <= 0)
        return {};
    if (size == 1)
        return "\n";
    // A size of 1 is just a newline. A larger size is '%' plus size - 2 spaces plus a newline, so
    // 4 gives "%  \n".
    return "%" + QByteArray(size - 2, ' ') + "\n";
}

} // namespace

TextPagePdf::TextPagePdf(Page page) {
    const QByteArray content = "BT\n/F1 " + number(page.fontSize) + " Tf\n" + number(page.x) + " " +
                               number(page.baseline) + " Td\n" + literal(page.text) + " Tj\nET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " " + number(page.height) +
            "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /" + page.font + " /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    // The second line's high bytes mark the file as binary for tools that guess.
    m_objects = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so m_offsets[i] is where object i + 1
        // starts.
        m_offsets.append(m_objects.size());
        m_objects += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
}

QByteArray TextPagePdf::tail(const Layout& layout, qint64 xrefOffset) const {
    QList<qint64> offsets = m_offsets;
    // The padding object starts right after the page's objects, so its offset is m_objects.size().
    if (layout.padded)
        offsets.append(m_objects.size());
    // The count includes free entry 0, and every entry is 20 bytes. Only the offsets' values, not
    // their widths, depend on the layout.
    QByteArray out = "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

qint64 TextPagePdf::sizeOf(const Layout& layout) const {
    qint64 before = m_objects.size() + layout.filler;
    if (layout.padded)
        before += paddingHeader(m_offsets.size() + 1, layout.padding).size() + layout.padding + paddingTrailer.size();
    // The tail's length depends on the digits of `before` in startxref, so it is measured with
    // that exact offset.
    return before + tail(layout, before).size();
}

qint64 TextPagePdf::bareSize() const { return sizeOf(Layout{}); }

TextPagePdf::Layout TextPagePdf::layoutFor(qint64 targetSize) const {
    const qint64 bare = bareSize();
    if (targetSize <= bare)
        return Layout{};
    Layout layout{true, 0, 0};
    const qint64 smallest = sizeOf(layout);
    if (targetSize < smallest)
        return Layout{false, 0, targetSize - bare}; // too little room for a stream object: a comment line
    // This overshoots by the extra digits that the larger padding adds to /Length and to the
    // startxref offset.
    layout.padding = targetSize - smallest;
    // The digits of the length and of the offsets grow with the padding; step back until it fits, then
    // fill the one or two bytes left over.
    while (sizeOf(layout) > targetSize)
        --layout.padding;
    // Crossing a digit boundary drops two bytes at once. For example, padding 1000 becoming 999
    // leaves a one-byte gap, which the filler fills with "\n".
    layout.filler = targetSize - sizeOf(layout);
    return layout;
}

qint64 TextPagePdf::write(StreamingFile& file, qint64 targetSize) const {
    const Layout layout = layoutFor(targetSize);
    // Offsets and startxref count from `start`, so the document can begin anywhere in the file.
    const qint64 start = file.position();
    file.write(m_objects);
    if (layout.padded) {
        file.write(paddingHeader(m_offsets.size() + 1, layout.padding));
        const QByteArray zeros(std::min(layout.padding, zeroBlockSize), '\0');
        for (qint64 left = layout.padding; left > 0;) {
            const qint64 n = std::min(left, zeroBlockSize);
            file.write(zeros.constData(), n);
            left -= n;
        }
        file.write(paddingTrailer);
    }
    file.write(filler(layout.filler));
    // The bytes written so far are where the cross-reference table begins.
    file.write(tail(layout, file.position() - start));
    return file.position() - start;
}

} // namespace kv
