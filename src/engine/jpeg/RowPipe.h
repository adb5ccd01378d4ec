// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CrashRecord.h"

namespace kv::jpeg {

// Bands of rows handed from one producing thread to one consuming thread through a few fixed buffers, so that
// decoding and encoding run side by side while only a few bands are held.
class RowPipe {
public:
    RowPipe(std::size_t rowBytes, int bandRows, int bands)
        : m_rowBytes(rowBytes), m_bandRows(bandRows), m_buffers(std::size_t(bands)), m_rows(std::size_t(bands), 0) {
        for (auto& buffer : m_buffers)
            buffer.resize(rowBytes * std::size_t(bandRows));
    }

    std::size_t rowBytes() const { return m_rowBytes; }
    int bandRows() const { return m_bandRows; }

    // Producer: a free band to fill, waiting for one; nullptr once the consumer has stopped.
    unsigned char* emptyBand() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_filled < m_buffers.size(); });
        return m_stopped ? nullptr : m_buffers[(m_first + m_filled) % m_buffers.size()].data();
    }
    // Producer: the band from emptyBand() holds `rows` rows.
    void filled(int rows) {
        const std::lock_guard lock(m_mutex);
        m_rows[(m_first + m_filled) % m_buffers.size()] = rows;
        ++m_filled;
        m_changed.notify_all();
    }
    // Producer: no more bands; `complete` when every row was delivered.
    void close(bool complete) {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_complete = complete;
        m_changed.notify_all();
    }

    // Consumer: the next band and its row count, waiting for it; nullptr once the producer closed and every band
    // was taken.
    const unsigned char* nextBand(int& rows) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_filled > 0 || m_closed; });
        if (m_filled == 0)
            return nullptr;
        rows = m_rows[m_first];
        return m_buffers[m_first].data();
    }
    // Consumer: done with the band from nextBand().
    void consumed() {
        const std::lock_guard lock(m_mutex);
        m_first = (m_first + 1) % m_buffers.size();
        --m_filled;
        m_changed.notify_all();
    }
    // Consumer: gives up; the producer's next emptyBand() returns nullptr.
    void stop() {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // After nextBand() returned nullptr: whether the producer delivered every row.
    bool complete() const {
        const std::lock_guard lock(m_mutex);
        return m_complete;
    }

private:
    const std::size_t m_rowBytes;
    const int m_bandRows;
    std::vector<std::vector<unsigned char>> m_buffers;
    std::vector<int> m_rows;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_first = 0;  // the oldest filled band
    std::size_t m_filled = 0; // bands filled and not yet consumed
    bool m_closed = false;
    bool m_complete = false;
    bool m_stopped = false;
};

// Reads `height` rows of `rowBytes` each on a thread of its own while the calling thread consumes them in order,
// a band at a time, so that a decoder and what takes its rows run side by side. `read(row)` fills the next row,
// false when the source fails; `consume(row)` false stops early. Returns whether every row was read (and
// consumed); an exception from `consume` stops the reading and is passed on.
inline bool pumpRows(int height, std::size_t rowBytes, const std::function<bool(unsigned char*)>& read,
                     const std::function<bool(const unsigned char*)>& consume) {
    RowPipe pipe(rowBytes, 16, 4);
    std::thread reading(crashes::covered([&] {
        int y = 0;
        bool readable = true;
        while (readable && y < height) {
            unsigned char* band = pipe.emptyBand();
            if (!band)
                break; // the consumer stopped
            int rows = 0;
            for (; rows < pipe.bandRows() && y < height; ++rows, ++y) {
                readable = read(band + std::size_t(rows) * rowBytes);
                if (!readable)
                    break;
            }
            pipe.filled(rows);
        }
        pipe.close(readable && y == height);
    }));
    bool consumed = true;
    try {
        int rows = 0;
        while (consumed) {
            const unsigned char* band = pipe.nextBand(rows);
            if (!band)
                break;
            for (int r = 0; r < rows && consumed; ++r)
                consumed = consume(band + std::size_t(r) * rowBytes);
            pipe.consumed();
        }
    } catch (...) {
        pipe.stop();
        reading.join();
        throw;
    }
    pipe.stop();
    reading.join();
    return consumed && pipe.complete();
}

} // namespace kv::jpeg
