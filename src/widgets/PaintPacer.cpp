// SPDX-License-Identifier: MIT
#include "widgets/PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kv {

PaintPacer::PaintPacer(PaceClock& clock, QObject* parent) : QObject(parent), m_clock(clock), m_timer(clock) {
    connect(&m_timer, &PaceTimer::timeout, this, &PaintPacer::release);
}

PaintPacer::~PaintPacer() { stop(); }

void PaintPacer::start(QWidget* window, int intervalMs) {
    m_interval = intervalMs;
    if (window == m_window)
        return;
    stop();
    if (!window)
        return;
    m_window = window;
    m_lastDrawn = m_clock.now();
    window->installEventFilter(this);
}

void PaintPacer::stop() {
    m_timer.stop();
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    // What was held is drawn now.
    if (m_holding)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    m_holding = false;
    m_window = nullptr;
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
    // The window draws everything marked for drawing when it gets an update request; one is asked for at a time,
    // so holding it back gathers all changes until it is let through.
    if (watched == m_window && event->type() == QEvent::UpdateRequest) {
        const qint64 since = m_clock.now() - m_lastDrawn;
        if (since < m_interval) {
            if (!m_holding) {
                m_holding = true;
                m_timer.start(m_interval - since);
            }
            ++m_heldCount;
            return true;
        }
        m_holding = false;
        m_lastDrawn = m_clock.now();
        ++m_drawn;
    }
    return QObject::eventFilter(watched, event);
}

void PaintPacer::release() {
    if (m_holding && m_window)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

} // namespace kv
