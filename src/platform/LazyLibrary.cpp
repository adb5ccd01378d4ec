// SPDX-License-Identifier: MIT
#include "platform/LazyLibrary.h"

#include <dlfcn.h>

namespace kv {

LazyLibrary::LazyLibrary(std::initializer_list<const char*> fileNames) {
    for (const char* name : fileNames) {
        void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        m_open = m_open && handle != nullptr;
        if (handle)
            m_handles.push_back(handle); // never closed: functions from it may be in use anywhere
    }
}

void* LazyLibrary::symbol(const char* name) const {
    for (void* handle : m_handles) {
        if (void* found = ::dlsym(handle, name))
            return found;
    }
    return nullptr;
}

} // namespace kv
