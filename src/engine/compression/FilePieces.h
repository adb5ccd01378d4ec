// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

namespace kv {

namespace userfiles {
class OpenFile;
}

// A file told as the pieces it is made of, in order: stretches of a source file, bytes of its own and runs of
// one repeated byte. A copy of a file with parts left out or overwritten is planned this way from the file's
// structure alone, measured, and only then written, a stretch at a time: neither file is ever held whole.
class FilePieces {
public:
    // Thrown when pieces are added past `largestCount`: no file laid out as its format lays files out comes near.
    struct TooScattered {};
    static constexpr std::size_t largestCount = std::size_t(1) << 16;

    // The stretch [offset, offset + length) of the source; joined to the stretch before it when they meet.
    void copy(qint64 offset, qint64 length);
    void append(const QByteArray& bytes);
    void fill(qint64 length, char byte);
    void append(const FilePieces& pieces);

    qint64 size() const { return m_size; }
    // Whether these pieces are the source of `sourceSize` bytes itself, unchanged.
    bool isWholeOf(qint64 sourceSize) const;

    // Writes the pieces into the file at `path` (a job's intermediate: see IntermediateFile), the stretches read
    // from `source` (the file at `sourcePath`). Throws PlatformError, naming the source when it cannot be read (or
    // has shrunk since it was planned) and the temporary folder when `path` cannot be written whole.
    void writeTo(const QString& path, userfiles::OpenFile& source, const QString& sourcePath) const;

private:
    struct Piece {
        enum class Kind { Source, Bytes, Fill } kind;
        qint64 offset = 0; // Source: where the stretch starts
        qint64 length = 0;
        QByteArray bytes;  // Bytes: the bytes; Fill: the one byte repeated
    };
    void add(Piece piece);

    std::vector<Piece> m_pieces;
    qint64 m_size = 0;
};

} // namespace kv
