// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kv {

// Admits image jobs against a budget of memory for decoded pixels, so that however many large images are
// dropped at once they wait for each other instead of exhausting memory (and failing half-way).
//
// A large job (over `smallLimit` bytes) waits its turn in arrival order and starts once the large jobs already
// running leave room for it; one larger than the whole budget runs alone. Small jobs never wait and are not
// counted against the large ones: the job pool bounds how many run, and they keep the cores busy while large
// ones queue. So neither kind can be starved by the other.
class DecodeBudget {
public:
    // Called around a wait, on the waiting thread: the shared budget lends the waiting thread's pool slot to
    // other jobs meanwhile.
    struct Hooks {
        std::function<void()> beforeWait;
        std::function<void()> afterWait;
    };

    // The right to hold decoded pixels; the bytes go back to the budget when the last copy is gone.
    class Ticket {
    public:
        Ticket() = default;
        qint64 bytes() const { return m_bytes; }

    private:
        friend class DecodeBudget;
        std::shared_ptr<void> m_release;
        qint64 m_bytes = 0;
    };

    DecodeBudget(qint64 capacity, qint64 smallLimit, Hooks hooks = {});

    // Blocks until `bytes` may be held.
    Ticket admit(qint64 bytes);

    // The bytes it admits at once: a job that asks for as much runs alone.
    qint64 capacity() const { return m_capacity; }
    // Bytes of large jobs admitted and not yet given back; large jobs waiting.
    qint64 largeInFlight() const;
    int waiting() const;

    // The application's budget: a quarter of physical memory.
    static DecodeBudget& shared();
    // What decoding and working on an image of this size holds at its peak: the decoded pixels, a converted
    // copy and the output, at 4 bytes a pixel each.
    static qint64 bytesFor(QSize pixels);

private:
    void release(qint64 bytes);

    const qint64 m_capacity;
    const qint64 m_smallLimit;
    const Hooks m_hooks;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_inFlight = 0;
    quint64 m_nextTurn = 0;  // handed to the next large job that arrives
    quint64 m_serving = 0;   // the turn that may start next
    int m_waiting = 0;
};

} // namespace kv
