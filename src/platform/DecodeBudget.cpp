// SPDX-License-Identifier: MIT
#include "platform/DecodeBudget.h"

#include "platform/JobPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace kv {
namespace {

// A job pool thread that waits lends its slot to the pool, so small jobs keep the cores busy meanwhile. No more
// slots are lent than there are cores: a long queue of large images cannot start threads without end.
std::atomic<int> lentSlots{0};
thread_local bool lentMine = false;

} // namespace

DecodeBudget::DecodeBudget(qint64 capacity, qint64 smallLimit, Hooks hooks)
    : m_capacity(std::max<qint64>(capacity, 1)), m_smallLimit(smallLimit), m_hooks(std::move(hooks)) {}

DecodeBudget::Ticket DecodeBudget::admit(qint64 bytes) {
    Ticket ticket;
    ticket.m_bytes = bytes;
    if (bytes <= m_smallLimit)
        return ticket;
    const qint64 need = std::min(bytes, m_capacity);
    std::unique_lock lock(m_mutex);
    const quint64 turn = m_nextTurn++;
    const auto mayStart = [&] { return turn == m_serving && m_inFlight + need <= m_capacity; };
    if (!mayStart()) {
        ++m_waiting;
        lock.unlock();
        if (m_hooks.beforeWait)
            m_hooks.beforeWait();
        lock.lock();
        m_changed.wait(lock, mayStart);
        --m_waiting;
        lock.unlock();
        if (m_hooks.afterWait)
            m_hooks.afterWait();
        lock.lock();
    }
    ++m_serving;
    m_inFlight += need;
    lock.unlock();
    m_changed.notify_all(); // the next in line may fit as well
    ticket.m_release = std::shared_ptr<void>(nullptr, [this, need](void*) { release(need); });
    return ticket;
}

void DecodeBudget::release(qint64 bytes) {
    {
        const std::lock_guard lock(m_mutex);
        m_inFlight -= bytes;
    }
    m_changed.notify_all();
}

qint64 DecodeBudget::largeInFlight() const {
    const std::lock_guard lock(m_mutex);
    return m_inFlight;
}

int DecodeBudget::waiting() const {
    const std::lock_guard lock(m_mutex);
    return m_waiting;
}

qint64 DecodeBudget::bytesFor(QSize pixels) {
    return qint64(std::max(pixels.width(), 0)) * qint64(std::max(pixels.height(), 0)) * 12;
}

DecodeBudget& DecodeBudget::shared() {
    static DecodeBudget* budget = [] {
        const qint64 physical = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
        const qint64 capacity = physical > 0 ? physical / 4 : qint64(2) << 30;
        const int cores = std::max(1, QThread::idealThreadCount());
        Hooks hooks;
        hooks.beforeWait = [cores] {
            if (lentSlots.fetch_add(1) < cores) {
                lentMine = true;
                jobPool().releaseThread();
            } else {
                lentSlots.fetch_sub(1);
            }
        };
        hooks.afterWait = [] {
            if (!lentMine)
                return;
            jobPool().reserveThread();
            lentSlots.fetch_sub(1);
            lentMine = false;
        };
        return new DecodeBudget(capacity, capacity / 64, std::move(hooks)); // lives for the process
    }();
    return *budget;
}

} // namespace kv
