// SPDX-License-Identifier: MIT
// What the document writer pays beyond the fake-data generator (whose own rows mimicore_bench measures), on one
// thread for a fixed span each:
//   dateCell:<kind>      nanoseconds per cell of each date kind (the writer's own values)
//   document999:<format> rows per second of whole 999-row documents of that schema (below the cache size), each
//                        written to a new file in FOLDER, flushed to disk and named, as the dummy tool does;
//                        ":nodisk" the same with the bytes handed to a write that drops them
// Prints "name<TAB>figure" lines. Run: dummy_document_bench FOLDER [seconds per figure, default 0.5]
#include "Mimicore/Address.h"
#include "Mimicore/Config.h"
#include "Mimicore/Faker.h"
#include "dummy/DummyDocumentGenerator.h"
#include "schema/DocumentSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace kv;

namespace {

using Clock = std::chrono::steady_clock;

// Calls make (which returns how many units it made) until the span has passed; units per second.
template <typename Make> double perSecond(double seconds, Make make) {
    double units = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        units += double(make());
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return units / elapsed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dummy_document_bench FOLDER [seconds]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.5;
    QDir().mkpath(folder);
    mimicore::setResourceDirectories(
        {std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "Resources"});
    auto faker = std::make_unique<mimicore::Faker>("en");
    if (faker->address().city().empty()) {
        std::fprintf(stderr, "dummy_document_bench: the fake-data locale was not found\n");
        return 1;
    }
    DummyDocumentGenerator generator(std::move(faker));

    qint64 sink = 0;
    for (const FieldDataType kind : {FieldDataType::datetimeDate, FieldDataType::datetimeTime,
                                     FieldDataType::datetimeDateTime, FieldDataType::datetimeTimestamp,
                                     FieldDataType::datetimeIso8601}) {
        const FieldSchema field(QStringLiteral("when"), kind);
        const double rate = perSecond(seconds, [&] {
            for (int i = 0; i < 1000; ++i)
                sink += generator.csvValue(field, i).size();
            return 1000;
        });
        std::printf("dateCell:%s\t%.0f\n", qPrintable(caseName(kind)), 1e9 / rate);
    }

    const auto dropBytes = [](int, const void*, size_t size) { return ssize_t(size); };
    for (const DummyDocumentFormat format : {DummyDocumentFormat::csv, DummyDocumentFormat::json}) {
        DummyDocumentSettings settings;
        settings.format = format;
        settings.rowCount = 999;
        settings.schema = DocumentSchema::defaultSchema(format);
        for (const bool disk : {true, false}) {
            const double rate = perSecond(seconds, [&] {
                DummyOutputTarget target = DummyOutputTarget::exactly(QDir(folder).filePath(QStringLiteral("bench.doc")));
                if (!disk)
                    target.write = dropBytes;
                const DummyFileResult written = generator.generateDocument(settings, target);
                sink += written.size;
                QFile::remove(written.path);
                return 999;
            });
            std::printf("document999:%s%s\t%.0f\n", qPrintable(rawValue(format)), disk ? "" : ":nodisk", rate);
        }
    }
    return sink == 42 ? 1 : 0;
}
