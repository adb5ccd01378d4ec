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
// key's localised text.
template <typename Case>
class KeyedError : public Error {
public:
    explicit KeyedError(Case c) : m_case(c) {}
    Case kind() const { return m_case; }
    bool operator==(const KeyedError& other) const { return m_case == other.m_case; }
    bool operator==(Case c) const { return m_case == c; }

protected:
    Case m_case;
};

} // namespace kv
