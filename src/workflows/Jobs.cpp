// SPDX-License-Identifier: MIT
#include "workflows/Jobs.h"

#include "platform/Error.h"
#include "platform/Localization.h"

#include <QMetaObject>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace kv {

// Turns an exception into the message and unqualified type name that a job outcome carries, and
// carries calls from workers to the model's thread through a channel its owner can close.
// errorTypeName demangles the dynamic type, falls back to the raw name when demangling fails, and
// keeps only what follows the last "::", so "kv::CompressionError" gives "CompressionError".
QString errorTypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

void describeCurrentException(QString& message, QString& type) {
    try {
        // Rethrows whatever is in flight, so this must run inside a catch block; Error is tried
        // first so that its own message() is used rather than what().
        throw;
    } catch (const Error& error) {
        message = error.message();
        type = errorTypeName(error);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
        type = errorTypeName(error);
    } catch (...) {
        message = L("error_unknown");
        type = QStringLiteral("unknown");
    }
}

void JobChannel::close() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

void JobChannel::post(std::function<void()> call) {
    // Posting under the lock: the receiver cannot be destroyed in between, and an event posted to it is
    // discarded with it.
    std::lock_guard lock(m_mutex);
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace kv
