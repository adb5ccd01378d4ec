// SPDX-License-Identifier: MIT
#include "platform/images/TiffSupport.h"

#include "platform/LazyLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace kv::images {

namespace {

// Loads libtiff once: the function-local static runs the lambda on the first call only, and every
// later call gets the same pointer, which is nullptr when the library is missing or any listed
// function cannot be resolved.
const TiffLibrary* opened() {
    static const TiffLibrary* const library = []() -> const TiffLibrary* {
        static const LazyLibrary shared({"libtiff.so.6"});
        static TiffLibrary functions;
        bool found = shared.isOpen();
// Each resolve is chained with &&, so after the first missing function no more are looked up and
// the whole library counts as absent.
#define KV_TIFF_RESOLVE(name) found = found && shared.resolve(functions.name, #name);
        KV_TIFF_FUNCTIONS(KV_TIFF_RESOLVE)
#undef KV_TIFF_RESOLVE
        if (!found)
            return nullptr;
        // With null handlers, libtiff prints no warnings or errors of its own.
        functions.TIFFSetWarningHandler(nullptr);
        functions.TIFFSetErrorHandler(nullptr);
        return &functions;
    }();
    return library;
}

} // namespace

bool initialiseTiff() {
    return opened() != nullptr;
}

// The pointer is not checked here, so initialiseTiff() must have returned true first.
const TiffLibrary& libtiff() {
    return *opened();
}

TIFF* MemoryTiff::open(const char* mode) {
    if (!initialiseTiff())
        return nullptr;
    // The object passes itself as the client handle that every callback casts back, so it must
    // outlive the TIFF handle.
    return libtiff().TIFFClientOpen("memory", mode, this, read, write, seek, close, size, map, unmap);
}

tsize_t MemoryTiff::read(thandle_t handle, tdata_t buffer, tsize_t length) {
    auto* file = static_cast<MemoryTiff*>(handle);
    // After a seek past the end, the position can exceed the size; clamping to 0 makes such a read
    // return 0 bytes.
    const qint64 available = std::max<qint64>(0, file->data_.size() - file->position_);
    const qint64 count = std::min<qint64>(available, length);
    if (count > 0)
        std::memcpy(buffer, file->data_.constData() + file->position_, size_t(count));
    file->position_ += count;
    return tsize_t(count);
}

tsize_t MemoryTiff::write(thandle_t handle, tdata_t buffer, tsize_t length) {
    auto* file = static_cast<MemoryTiff*>(handle);
    const qint64 end = file->position_ + length;
    if (end > file->data_.size()) {
        // libtiff (C) called this: running out of memory is a short write, which it reports, never an
        // exception through its frames.
        try {
            // Grown by half again at a time: a strip at a time, exact growth would copy the file over and over.
            if (end > file->data_.capacity())
                file->data_.reserve(qsizetype(std::max(end, qint64(file->data_.capacity()) * 3 / 2)));
            if (file->position_ > file->data_.size())
                file->data_.resize(qsizetype(file->position_), '\0'); // a gap libtiff seeked over reads as zeros
            file->data_.resize(qsizetype(end)); // the bytes are written below
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    std::memcpy(file->data_.data() + file->position_, buffer, size_t(length));
    file->position_ = end;
    return length;
}

toff_t MemoryTiff::seek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryTiff*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->position_;
    else if (whence == SEEK_END)
        base = file->data_.size();
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    // A seek past the end is allowed; the next write fills the gap with zeros.
    file->position_ = target;
    return toff_t(target);
}

// Closing keeps the bytes, so they can still be read after TIFFClose.
int MemoryTiff::close(thandle_t) {
    return 0;
}

toff_t MemoryTiff::size(thandle_t handle) {
    return toff_t(static_cast<MemoryTiff*>(handle)->data_.size());
}

// Returning 0 refuses mapping, so libtiff reads through read().
int MemoryTiff::map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void MemoryTiff::unmap(thandle_t, tdata_t, toff_t) {}

} // namespace kv::images
