// SPDX-License-Identifier: MIT
#include "platform/JobPool.h"

#include <QThread>
#include <QThreadPool>

namespace kv {

QThreadPool& jobPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives for the process; jobs may still be finishing at exit
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

} // namespace kv
