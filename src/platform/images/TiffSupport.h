// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <tiffio.h>

namespace kv::images {

// A TIFF file in memory for libtiff to write (and read back while it writes). libtiff's messages are
// silenced once for the process: failures are reported through return values.
class MemoryTiff {
public:
    // The TIFF handle over this memory file; close it with TIFFClose before reading bytes().
    TIFF* open(const char* mode);
    // libtiff's messages off for the process (done by open() too), for TIFF handles on files.
    static void silenceMessages();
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
