// SPDX-License-Identifier: MIT
#include "Mimicore/TextBuffer.h"

#include <algorithm>

namespace mimicore {

void TextBuffer::enlarge(std::size_t count) {
    // The buffer doubles, but grows at least to fit count plus spare, and never below 256; the
    // constructor's enlarge(0) gives max(0, 64, 256) = 256.
    const std::size_t capacity = std::max({m_capacity * 2, m_size + count + spare, std::size_t(256)});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

} // namespace mimicore
