// SPDX-License-Identifier: MIT
#include "platform/images/MetadataLibrary.h"

#include "platform/PathBytes.h"
#include "platform/UserFiles.h"

#include <mutex>

namespace kv::images {
namespace {

// Counted per thread, so opens made on other threads never add to the total this thread reads
// back; it is never reset.
thread_local qint64 inputBytesHere = 0;

} // namespace

void initialiseExiv2() {
    // std::call_once makes concurrent first callers wait until setup is done, so no reader reaches
    // exiv2 before its XMP parser is initialised.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true); // HEIF and HEIC metadata
#endif
    });
}

Exiv2::Image::AutoPtr openExiv2(const QByteArray& bytes) {
    initialiseExiv2();
    // Counted before exiv2 opens the bytes, so bytes it rejects or throws on still count.
    inputBytesHere += bytes.size();
    return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
}

Exiv2::Image::AutoPtr openExiv2(const QString& path) {
    initialiseExiv2();
    // A path with no regular-file size counts as zero bytes.
    inputBytesHere += userfiles::regularFileSize(path).value_or(0);
    return Exiv2::ImageFactory::open(pathBytes(path).toStdString(), false);
}

qint64 exiv2InputBytesOnThisThread() { return inputBytesHere; }

} // namespace kv::images
