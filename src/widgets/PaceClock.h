// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

#include <optional>

namespace kv {

// The time the window's pacers go by: the machine's steady clock in the application. A pacer is given its clock
// rather than reading the wall, so that what it lets through depends only on the time its clock says has passed.
class PaceClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The machine's steady clock, shared by every pacer of the process.
    static PaceClock& steady();

    // Milliseconds since a fixed moment of this clock; never less than before.
    virtual qint64 now() const = 0;
    // Whether time passes on its own (timers wait by the wall) or only when the clock says it moved.
    virtual bool passesByItself() const = 0;

Q_SIGNALS:
    // A clock whose time does not pass by itself moved on: timers on it look whether they are due.
    void moved();
};

// A single-shot timer on a pace clock: times out once the clock has reached the time it was started for.
class PaceTimer : public QObject {
    Q_OBJECT
public:
    explicit PaceTimer(PaceClock& clock, QObject* parent = nullptr);

    // Due `delayMs` from the clock's now; a running timer is started again.
    void start(qint64 delayMs);
    void stop();
    bool isActive() const { return m_due.has_value(); }

Q_SIGNALS:
    void timeout();

private:
    void check();

    PaceClock& m_clock;
    QTimer m_wall; // wakes the timer of a clock whose time passes by itself
    std::optional<qint64> m_due;
};

} // namespace kv
