// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <vector>

namespace kv {

// Shared libraries opened the first time the program needs them, rather than at start-up: a library that few
// runs use (and everything it pulls in) would otherwise cost every run its loading. Opened for the rest of the
// process; thread-safe once constructed.
class LazyLibrary {
public:
    // Opens the libraries by their file names, in order; isOpen() tells whether all were found.
    explicit LazyLibrary(std::initializer_list<const char*> fileNames);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    bool isOpen() const { return m_open; }
    // Sets `function` to the function of that name in any of the libraries; false when none has it.
    template <typename Function> bool resolve(Function& function, const char* name) const {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name) const;

    std::vector<void*> m_handles;
    bool m_open = true;
};

} // namespace kv
