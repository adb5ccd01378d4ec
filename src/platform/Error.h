// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>

namespace kv {

// Base of every error the system throws. A job turns any of them into its entry's failed state, showing
// message() to the user.
class Error : public std::exception {
public:
    virtual QString message() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// An error of one of the system's own enumerations: a case with a fixed localisation key; message() is the
// key's localised text, followed by the reason when there is one ("The image could not be read." and
// "“a.png” is a folder, not a file."). Errors compare by case alone.
template <typename Case>
class KeyedError : public Error {
public:
    explicit KeyedError(Case c, QString reason = {}) : m_case(c), m_reason(std::move(reason)) {}
    Case kind() const { return m_case; }
    // What caused it, as one or more sentences for people; empty when the case says all there is.
    const QString& reason() const { return m_reason; }
    bool operator==(const KeyedError& other) const { return m_case == other.m_case; }
    bool operator==(Case c) const { return m_case == c; }

protected:
    QString withReason(const QString& text) const {
        return m_reason.isEmpty() ? text : text + QLatin1Char(' ') + m_reason;
    }

    Case m_case;
    QString m_reason;
};

} // namespace kv
