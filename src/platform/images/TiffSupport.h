// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <tiffio.h>

namespace kv::images {

// The functions of libtiff that writing TIFF files, reading the pages Qt's reader refuses and reading a BigTIFF's
// tags use.
#define KV_TIFF_FUNCTIONS(F)                                                                                           \
    F(TIFFClientOpen)                                                                                                  \
    F(TIFFClose)                                                                                                       \
    F(TIFFComputeTile)                                                                                                 \
    F(TIFFDefaultStripSize)                                                                                            \
    F(TIFFFdOpen)                                                                                                      \
    F(TIFFGetField)                                                                                                    \
    F(TIFFGetFieldDefaulted)                                                                                           \
    F(TIFFIsTiled)                                                                                                     \
    F(TIFFReadEncodedStrip)                                                                                            \
    F(TIFFReadEncodedTile)                                                                                             \
    F(TIFFSetErrorHandler)                                                                                             \
    F(TIFFSetField)                                                                                                    \
    F(TIFFSetWarningHandler)                                                                                           \
    F(TIFFWriteDirectory)                                                                                              \
    F(TIFFWriteScanline)

// libtiff, opened with the first TIFF file a run writes or reads: most runs touch none, and libtiff with the
// codecs it links would otherwise cost every run's start. Its messages are silenced as it is opened, for Qt's
// TIFF reader too, which calls the same library: failures are reported through return values.
struct TiffLibrary {
#define KV_TIFF_FUNCTION(name) decltype(&::name) name = nullptr;
    KV_TIFF_FUNCTIONS(KV_TIFF_FUNCTION)
#undef KV_TIFF_FUNCTION
};

// Opens libtiff once for the process; false when it cannot be opened.
bool initialiseTiff();
// The opened library; only after initialiseTiff() returned true.
const TiffLibrary& libtiff();

// A TIFF file in memory for libtiff to write (and read back while it writes), or to read.
class MemoryTiff {
public:
    MemoryTiff() = default;
    explicit MemoryTiff(QByteArray bytes) : data_(std::move(bytes)) {}

    // The TIFF handle over this memory file, null when libtiff cannot be opened; close it with TIFFClose before
    // reading bytes().
    TIFF* open(const char* mode);
    const QByteArray& bytes() const { return data_; }

private:
    static tsize_t read(thandle_t, tdata_t, tsize_t);
    static tsize_t write(thandle_t, tdata_t, tsize_t);
    static toff_t seek(thandle_t, toff_t, int);
    static int close(thandle_t);
    static toff_t size(thandle_t);
    static int map(thandle_t, tdata_t*, toff_t*);
    static void unmap(thandle_t, tdata_t, toff_t);

    QByteArray data_;
    qint64 position_ = 0;
};

} // namespace kv::images
