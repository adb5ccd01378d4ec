// SPDX-License-Identifier: MIT
#include "engine/compression/FilePieces.h"

#include "platform/PlatformError.h"
#include "platform/UserFiles.h"
#include "platform/WriteReasons.h"

#include <algorithm>
#include <cerrno>

namespace kv {
namespace {

// 1 MiB is the most that writeTo reads or buffers at once, whatever a piece's length.
constexpr qint64 blockBytes = qint64(1) << 20;

} // namespace

// The count is checked before the push, so a list never holds more than largestCount (65536)
// pieces. m_size stays the sum of all piece lengths.
void FilePieces::add(Piece piece) {
    if (m_pieces.size() >= largestCount)
        throw TooScattered{};
    m_size += piece.length;
    m_pieces.push_back(std::move(piece));
}

// A zero or negative length adds nothing. After copy(0, 100), copy(100, 50) widens the same piece
// to [0, 150), while copy(200, 10) would start a new one.
void FilePieces::copy(qint64 offset, qint64 length) {
    if (length <= 0)
        return;
    if (!m_pieces.empty()) {
        Piece& last = m_pieces.back();
        if (last.kind == Piece::Kind::Source && last.offset + last.length == offset) {
            last.length += length;
            m_size += length;
            return;
        }
    }
    add({Piece::Kind::Source, offset, length, {}});
}

void FilePieces::append(const QByteArray& bytes) {
    // Empty bytes and zero-length fills add no piece, so they never count toward the limit.
    if (!bytes.isEmpty())
        add({Piece::Kind::Bytes, 0, bytes.size(), bytes});
}

void FilePieces::fill(qint64 length, char byte) {
    if (length > 0)
        add({Piece::Kind::Fill, 0, length, QByteArray(1, byte)});
}

// Rebuilt through copy, append and fill, so a first source stretch meeting this list's last one is
// joined to it.
void FilePieces::append(const FilePieces& pieces) {
    for (const Piece& piece : pieces.m_pieces) {
        switch (piece.kind) {
        case Piece::Kind::Source: copy(piece.offset, piece.length); break;
        case Piece::Kind::Bytes: append(piece.bytes); break;
        case Piece::Kind::Fill: fill(piece.length, piece.bytes.at(0)); break;
        }
    }
}

// This relies on copy's joining: adjacent stretches covering the whole source collapse into one
// piece at offset 0. An empty source matches only an empty list.
bool FilePieces::isWholeOf(qint64 sourceSize) const {
    if (sourceSize == 0)
        return m_pieces.empty();
    return m_pieces.size() == 1 && m_pieces.front().kind == Piece::Kind::Source && m_pieces.front().offset == 0
           && m_pieces.front().length == sourceSize;
}

void FilePieces::writeTo(const QString& path, userfiles::OpenFile& source, const QString& sourcePath) const {
    IntermediateFile out(path);
    for (const Piece& piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Kind::Bytes:
            out.write(piece.bytes.constData(), piece.bytes.size());
            break;
        case Piece::Kind::Fill: {
            // The buffer is the smaller of the run and 1 MiB. For example, a 2.5 MiB run reuses
            // one 1 MiB buffer three times, and the last write is cut to 0.5 MiB.
            const QByteArray run(qsizetype(std::min(piece.length, blockBytes)), piece.bytes.at(0));
            for (qint64 done = 0; done < piece.length; done += run.size())
                out.write(run.constData(), std::min<qint64>(run.size(), piece.length - done));
            break;
        }
        case Piece::Kind::Source:
            for (qint64 done = 0; done < piece.length;) {
                // readAt may return fewer bytes than asked, so `done` advances by what actually
                // came back.
                const QByteArray block = source.readAt(piece.offset + done, std::min(blockBytes, piece.length - done));
                if (block.isEmpty()) // the source shrank since it was planned
                    throw PlatformError(userfiles::whyUnreadable(sourcePath, EIO), EIO);
                out.write(block.constData(), block.size());
                done += block.size();
            }
            break;
        }
    }
    // This is reached only after every piece has been written without a throw.
    out.close();
}

} // namespace kv
