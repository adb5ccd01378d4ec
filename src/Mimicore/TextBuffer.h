// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace mimicore {

// A text that values are appended to, kept and cleared between values (a document writer's cell). Unlike
// std::string its appends are inline and never fill what they reserve, and it keeps spare room past its end,
// so that a short stored text is appended as one copy of a fixed size (appendBlock): the copies of
// texts whose lengths change from value to value cost the most in picking a word. Nothing is allocated once
// it has grown to the longest value.
class TextBuffer {
public:
    // Room always kept past the end: enough for one block.
    static constexpr std::size_t spare = 64;

    TextBuffer() { enlarge(0); }
    TextBuffer(const TextBuffer& other) : TextBuffer() { append(other.view()); }
    TextBuffer& operator=(const TextBuffer& other) {
        if (this != &other) {
            clear();
            append(other.view());
        }
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_data.get(); }
    char* data() { return m_data.get(); }
    char* begin() { return m_data.get(); }
    char* end() { return m_data.get() + m_size; }
    char& operator[](std::size_t i) { return m_data[i]; }
    char operator[](std::size_t i) const { return m_data[i]; }
    std::string_view view() const { return {m_data.get(), m_size}; }
    std::string str() const { return std::string(view()); }
    // The position of the first c at or after from, or npos.
    std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }

    void clear() { m_size = 0; }
    // Cuts the text back to size characters (nothing when it is not longer).
    void truncate(std::size_t size) {
        if (size < m_size)
            m_size = size;
    }
    // Makes room for count more characters and returns where they start; the caller writes all of them.
    char* extend(std::size_t count) {
        reserve(count);
        char* at = m_data.get() + m_size;
        m_size += count;
        return at;
    }

    // Room for count more characters (and the spare room past them) at the end, which is returned; the caller
    // writes there and then counts what it wrote with grow.
    char* room(std::size_t count) {
        reserve(count);
        return m_data.get() + m_size;
    }
    void grow(std::size_t count) { m_size += count; }

    void push_back(char c) {
        reserve(1);
        m_data[m_size++] = c;
    }
    void append(const char* text, std::size_t length) {
        // An empty view may hold no pointer at all, and memcpy from a null pointer is undefined even for nothing.
        if (length == 0)
            return;
        reserve(length);
        std::memcpy(m_data.get() + m_size, text, length);
        m_size += length;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Appends the first length characters of block, which holds at least blockSize readable characters: one
    // copy of the whole block, the end then set after the text.
    template <std::size_t blockSize> void appendBlock(const char* block, std::size_t length) {
        static_assert(blockSize <= spare);
        reserve(0);
        std::memcpy(m_data.get() + m_size, block, blockSize);
        m_size += length;
    }
    // Appends several such texts, each copied as copySize characters of its block; the end is kept in a local
    // while they are copied.
    struct Piece {
        const char* block;
        std::size_t length;
    };
    template <std::size_t copySize, std::size_t count> void appendPieces(const std::array<Piece, count>& pieces) {
        static_assert(copySize <= blockSize);
        reserve(copySize * count);
        char* const at = m_data.get() + m_size;
        std::size_t length = 0;
        for (const Piece& piece : pieces) {
            std::memcpy(at + length, piece.block, copySize);
            length += piece.length;
        }
        m_size += length;
    }
    TextBuffer& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    TextBuffer& operator+=(char c) {
        push_back(c);
        return *this;
    }
    // Replaces everything from from on by text.
    void replaceFrom(std::size_t from, std::string_view text) {
        truncate(from);
        append(text);
    }

    // The size of the blocks stored texts are appended in.
    static constexpr std::size_t blockSize = 32;
    using Block = std::array<char, blockSize>;
    // Fills the block of a stored text: the text and zero bytes up to blockSize. False, and the block left
    // alone, when the text is longer than that.
    static bool fillBlock(std::string_view text, Block& block) {
        if (text.size() > blockSize)
            return false;
        block.fill(0);
        std::memcpy(block.data(), text.data(), text.size());
        return true;
    }
    // Appends a stored text: one copy of its block when it has one (fillBlock), else the text itself.
    void appendStored(std::string_view text, const Block* block) {
        if (block)
            appendBlock<blockSize>(block->data(), text.size());
        else
            append(text);
    }

private:
    // Keeps room for count more characters and the spare room past them.
    void reserve(std::size_t count) {
        if (m_capacity - m_size < count + spare)
            enlarge(count);
    }
    void enlarge(std::size_t count);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace mimicore
