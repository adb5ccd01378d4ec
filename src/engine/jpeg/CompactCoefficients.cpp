// SPDX-License-Identifier: MIT
#include "engine/jpeg/CompactCoefficients.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>

namespace kv::jpeg {
namespace {

// How a block is kept: its DC value always; its other 63 values not at all (all zero), as bytes, or as they are.
enum Form : std::uint8_t { allZero = 0, bytes = 1, whole = 2 };
constexpr std::size_t headerBytes = 3; // form, then the DC value
constexpr std::size_t largestBlockBytes = headerBytes + sizeof(JBLOCK);
constexpr std::size_t chunkBytes = std::size_t(1) << 20;

// The loops over a block take pointers that cannot overlap, so that the compiler turns each into a few vector
// instructions: every pass over the picture stays cheap.
void narrowValues(const JCOEF* __restrict in, std::int8_t* __restrict out) {
    for (int i = 0; i < DCTSIZE2; ++i)
        out[i] = std::int8_t(in[i]);
}

void widenValues(const std::int8_t* __restrict in, JCOEF* __restrict out) {
    for (int i = 0; i < DCTSIZE2; ++i)
        out[i] = JCOEF(in[i]);
}

std::uint8_t* keepBlock(const JCOEF* __restrict block, std::uint8_t* __restrict out) {
    int any = 0;
    int large = 0;
    for (int i = 1; i < DCTSIZE2; ++i) {
        any |= block[i];
        large |= (block[i] + 128) & ~0xFF; // outside -128..127
    }
    const Form form = any == 0 ? allZero : large == 0 ? bytes : whole;
    out[0] = form;
    std::memcpy(out + 1, &block[0], sizeof(JCOEF));
    out += headerBytes;
    if (form == bytes) { // the DC value's byte is unused: whole 64-byte rows copy fastest
        narrowValues(block, reinterpret_cast<std::int8_t*>(out));
        out += DCTSIZE2;
    } else if (form == whole) {
        std::memcpy(out, block, sizeof(JBLOCK));
        out += sizeof(JBLOCK);
    }
    return out;
}

const std::uint8_t* expandBlock(const std::uint8_t* __restrict in, JCOEF* __restrict block) {
    const Form form = Form(in[0]);
    JCOEF dc;
    std::memcpy(&dc, in + 1, sizeof dc);
    in += headerBytes;
    if (form == allZero) {
        std::memset(block, 0, sizeof(JBLOCK));
    } else if (form == bytes) {
        widenValues(reinterpret_cast<const std::int8_t*>(in), block);
        in += DCTSIZE2;
    } else {
        std::memcpy(block, in, sizeof(JBLOCK));
        in += sizeof(JBLOCK);
    }
    block[0] = dc;
    return in;
}

// One of the library's virtual block arrays: every row kept compactly once written, and a window of the rows
// being worked on, expanded.
struct CompactArray {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JDIMENSION maxAccess = 0;
    std::unique_ptr<const std::uint8_t*[]> kept; // per row; null until written
    std::unique_ptr<JBLOCK[]> windowBlocks;
    std::unique_ptr<JBLOCKROW[]> window;
    JDIMENSION windowStart = 0;
    JDIMENSION windowRows = 0;
    bool windowDirty = false;
};

struct Store {
    // The library's own functions, for everything but block arrays.
    decltype(jpeg_memory_mgr::realize_virt_arrays) realize = nullptr;
    decltype(jpeg_memory_mgr::free_pool) freePool = nullptr;
    decltype(jpeg_memory_mgr::self_destruct) selfDestruct = nullptr;
    std::vector<std::unique_ptr<CompactArray>> arrays;
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::size_t chunkUsed = 0;
    std::size_t chunkSize = 0;

    // Room for `bytes` in the current chunk (a new one when it has not); null when memory ran out. Nothing here
    // may throw: the library calls these functions from C.
    std::uint8_t* room(std::size_t bytes) noexcept {
        if (chunks.empty() || chunkSize - chunkUsed < bytes) {
            const std::size_t size = std::max(chunkBytes, bytes);
            std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[size]);
            if (!chunk)
                return nullptr;
            try {
                chunks.push_back(std::move(chunk));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            chunkSize = size;
            chunkUsed = 0;
        }
        return chunks.back().get() + chunkUsed;
    }
    void releaseImage() {
        arrays.clear();
        chunks.clear();
        chunkUsed = chunkSize = 0;
    }
};

Store& storeOf(j_common_ptr info) {
    return *static_cast<Store*>(info->client_data);
}

[[noreturn]] void fail(j_common_ptr info, int code) {
    info->err->msg_code = code;
    (*info->err->error_exit)(info);
    std::abort(); // error_exit never returns
}

jvirt_barray_ptr requestArray(j_common_ptr info, int pool, boolean, JDIMENSION blocksPerRow, JDIMENSION rows,
                              JDIMENSION maxAccess) {
    if (pool != JPOOL_IMAGE)
        fail(info, JERR_BAD_POOL_ID);
    CompactArray* array = nullptr;
    if (std::unique_ptr<CompactArray> made{new (std::nothrow) CompactArray}) {
        made->blocksPerRow = blocksPerRow;
        made->rows = rows;
        made->maxAccess = std::min(maxAccess, rows);
        try {
            storeOf(info).arrays.push_back(std::move(made));
            array = storeOf(info).arrays.back().get();
        } catch (const std::bad_alloc&) {
        }
    }
    if (!array)
        fail(info, JERR_OUT_OF_MEMORY);
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

void realizeArrays(j_common_ptr info) {
    Store& store = storeOf(info);
    store.realize(info); // the library's own arrays of samples, if any
    for (const auto& array : store.arrays) {
        if (array->window)
            continue;
        const std::size_t blocks = std::size_t(array->blocksPerRow) * array->maxAccess;
        array->windowBlocks.reset(new (std::nothrow) JBLOCK[blocks]);
        array->window.reset(new (std::nothrow) JBLOCKROW[std::max<JDIMENSION>(array->maxAccess, 1)]);
        array->kept.reset(new (std::nothrow) const std::uint8_t*[array->rows]());
        if (!array->windowBlocks || !array->window || !array->kept)
            fail(info, JERR_OUT_OF_MEMORY);
    }
}

void keepWindow(j_common_ptr info, CompactArray& array) {
    Store& store = storeOf(info);
    for (JDIMENSION r = 0; r < array.windowRows; ++r) {
        std::uint8_t* start = store.room(largestBlockBytes * array.blocksPerRow);
        if (!start)
            fail(info, JERR_OUT_OF_MEMORY);
        std::uint8_t* out = start;
        for (JDIMENSION b = 0; b < array.blocksPerRow; ++b)
            out = keepBlock(array.window[r][b], out);
        array.kept[array.windowStart + r] = start;
        store.chunkUsed += std::size_t(out - start);
    }
    array.windowDirty = false;
}

JBLOCKARRAY accessArray(j_common_ptr info, jvirt_barray_ptr handle, JDIMENSION startRow, JDIMENSION rowCount,
                        boolean writable) {
    CompactArray& array = *reinterpret_cast<CompactArray*>(handle);
    if (!array.window || startRow + rowCount > array.rows || rowCount > array.maxAccess)
        fail(info, JERR_BAD_VIRTUAL_ACCESS);
    if (startRow < array.windowStart || startRow + rowCount > array.windowStart + array.windowRows) {
        if (array.windowDirty)
            keepWindow(info, array);
        array.windowStart = startRow;
        array.windowRows = std::min(array.maxAccess, array.rows - startRow);
        for (JDIMENSION r = 0; r < array.windowRows; ++r) {
            JBLOCKROW row = array.windowBlocks.get() + std::size_t(r) * array.blocksPerRow;
            array.window[r] = row;
            if (const std::uint8_t* in = array.kept[startRow + r]) {
                for (JDIMENSION b = 0; b < array.blocksPerRow; ++b)
                    in = expandBlock(in, row[b]);
            } else if (!writable) {
                std::memset(row, 0, sizeof(JBLOCK) * array.blocksPerRow); // never written: zeros
            }
        }
    }
    array.windowDirty = array.windowDirty || writable;
    return array.window.get() + (startRow - array.windowStart);
}

void freePool(j_common_ptr info, int pool) {
    Store& store = storeOf(info);
    if (pool == JPOOL_IMAGE)
        store.releaseImage();
    store.freePool(info, pool);
}

void selfDestruct(j_common_ptr info) {
    Store* store = &storeOf(info);
    const auto destruct = store->selfDestruct;
    info->client_data = nullptr;
    delete store;
    destruct(info);
}

} // namespace

void keepCoefficientsCompact(jpeg_compress_struct& info) {
    auto* store = new (std::nothrow) Store;
    if (!store)
        return; // the library keeps them its own way
    try {
        store->arrays.reserve(MAX_COMPONENTS); // one array per component
    } catch (const std::bad_alloc&) {
        delete store;
        return;
    }
    jpeg_memory_mgr& memory = *info.mem;
    store->realize = memory.realize_virt_arrays;
    store->freePool = memory.free_pool;
    store->selfDestruct = memory.self_destruct;
    info.client_data = store;
    memory.request_virt_barray = requestArray;
    memory.realize_virt_arrays = realizeArrays;
    memory.access_virt_barray = accessArray;
    memory.free_pool = freePool;
    memory.self_destruct = selfDestruct;
}

} // namespace kv::jpeg
