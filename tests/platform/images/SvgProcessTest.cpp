// SPDX-License-Identifier: MIT
// Drawings are read and drawn in a process of their own, held to the memory the decode budget granted: a panic of
// librsvg fails that drawing alone, one that needs more memory than granted asks for more, and one that needs more
// than the whole budget is refused with that reason. Small budgets keep the hostile drawings cheap.
#include "platform/ByteCountFormat.h"
#include "platform/DecodeBudget.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"
#include "platform/images/ImageSource.h"
#include "platform/images/SvgRasterizer.h"
#include "platform/images/SvgRenderChild.h"
#include "support/Patience.h"
#include "support/ProcessTree.h"
#include "support/SvgFixtures.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace kv {
namespace {

// Built with AddressSanitizer, the drawing's process maps the sanitizer's shadow, terabytes of data memory, before
// its limit is set on top of what it holds: the limit then holds nothing back.
#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

const QString realProgram = QStringLiteral(KV_BUILD_DIR "/Resources/Tools/svgrender");

const QByteArray plainDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#1e3cdc"/></svg>)";

// What became of one drawing: drawn at `pixels`, or why not.
struct Outcome {
    std::optional<QImage> image;
    QString whyNot;
};
Outcome draw(const QByteArray& document, QSize pixels, DecodeBudget& budget, qint64 renderBytes = 0) {
    Outcome outcome;
    std::optional<SvgRasterizer> drawing =
        SvgRasterizer::fromDocument(document, QStringLiteral("test.svg"), renderBytes, budget, &outcome.whyNot);
    if (!drawing)
        return outcome;
    outcome.image = drawing->render(pixels);
    if (!outcome.image)
        outcome.whyNot = drawing->refusal().value_or(QString());
    return outcome;
}

QString needsMoreThan(const DecodeBudget& budget) {
    return L("reason_drawing_needs_more_memory").arg(formatByteCount(budget.capacity()));
}

TEST(SvgProcess, APanicOfLibrsvgFailsThatDrawingAlone) {
    DecodeBudget budget(qint64(1) << 30, 0);
    const Outcome stopped = draw(test::drawingLibrsvgStopsOn(), QSize(100, 100), budget);
    EXPECT_FALSE(stopped.image);
    EXPECT_EQ(stopped.whyNot, L("reason_drawing_stopped"));
    EXPECT_EQ(budget.largeInFlight(), 0);
    // This process goes on drawing.
    const Outcome drawn = draw(plainDrawing, QSize(40, 20), budget);
    ASSERT_TRUE(drawn.image);
    EXPECT_EQ(drawn.image->pixelColor(20, 10), QColor(0x1e, 0x3c, 0xdc));

    // Read as an image, by content, it fails with the same reason.
    const std::optional<ImageSource> source = ImageSource::fromData(test::drawingLibrsvgStopsOn());
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->decodeFirstImage());
    EXPECT_EQ(source->whyNotDecoded(), L("reason_drawing_stopped"));
}

// Whatever the first guess of their memory missed, drawings that need more than the whole budget are refused with
// that reason, and give back all they held.
TEST(SvgProcess, DrawingsOverTheWholeBudgetAreRefused) {
    if (sanitized)
        GTEST_SKIP() << "memory limits are checked in the build without AddressSanitizer";
    struct Case {
        const char* name;
        QByteArray document;
        QSize pixels;
    };
    const Case cases[] = {
        {"entities expanding to a million elements", test::entityExpandingDrawing(), {100, 100}},
        {"a gigabyte of gzip-compressed spaces", test::gzippedDrawingWithSpaces(qint64(1) << 30), {100, 100}},
        // Which librsvg would draw without that element, calling it a success.
        {"an element a filter draws on 1.76 GB", test::drawingWithAFilterDrawingAnElement(), {2048, 2048}},
    };
    DecodeBudget budget(qint64(16) << 20, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = draw(c.document, c.pixels, budget);
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(outcome.whyNot, needsMoreThan(budget));
        EXPECT_EQ(budget.largeInFlight(), 0);
    }
}

// A render larger than its share leaves room for: it asks for more and is drawn; a size cairo cannot draw fails alone.
TEST(SvgProcess, ADrawingThatNeedsMoreThanItsShareGetsMore) {
    if (sanitized)
        GTEST_SKIP() << "memory limits are checked in the build without AddressSanitizer";
    DecodeBudget budget(qint64(2) << 30, 0);
    std::optional<SvgRasterizer> drawing =
        SvgRasterizer::fromDocument(plainDrawing, QStringLiteral("plain.svg"), 0, budget);
    ASSERT_TRUE(drawing);
    const qint64 firstShare = budget.largeInFlight();
    // Four bytes a pixel, 256 MB: over what the first share, asked for no render at all, lets it take.
    const std::optional<QImage> large = drawing->render(QSize(8000, 8000));
    ASSERT_TRUE(large);
    EXPECT_GT(budget.largeInFlight(), firstShare);
    EXPECT_EQ(large->pixelColor(0, 0), QColor(0x1e, 0x3c, 0xdc));
    EXPECT_EQ(large->pixelColor(7999, 7999), QColor(0x1e, 0x3c, 0xdc));
    EXPECT_FALSE(drawing->refusal());
    EXPECT_FALSE(drawing->render(QSize(40000, 10)));
    const std::optional<QImage> small = drawing->render(QSize(40, 20));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelColor(39, 19), QColor(0x1e, 0x3c, 0xdc));
    drawing.reset();
    EXPECT_EQ(budget.largeInFlight(), 0);
}

// Once this process stops writing, a drawing's process is stopped rather than asked for more, and the job counts
// as cut short.
TEST(SvgProcess, QuittingStopsTheDrawingsProcess) {
    DecodeBudget budget(qint64(1) << 30, 0);
    std::optional<SvgRasterizer> drawing = SvgRasterizer::fromDocument(plainDrawing, QStringLiteral("plain.svg"), 0, budget);
    ASSERT_TRUE(drawing);
    const quitting::RefusalWatch watch;
    QThreadPool idle;
    quitting::stopNow(idle, std::chrono::milliseconds(0));
    const std::optional<QImage> image = drawing->render(QSize(40, 20));
    quitting::resetForTests();
    EXPECT_FALSE(image);
    EXPECT_EQ(drawing->refusal(), L("reason_program_stopped_quitting").arg(QStringLiteral("svgrender")));
    EXPECT_TRUE(watch.refused());
}

TEST(SvgProcess, AMissingProgramFailsWithItsReason) {
    QTemporaryDir folder;
    SvgRasterizer::setProgram(folder.filePath(QStringLiteral("svgrender")));
    DecodeBudget budget(qint64(1) << 30, 0);
    const Outcome outcome = draw(plainDrawing, QSize(40, 20), budget);
    SvgRasterizer::setProgram(realProgram);
    EXPECT_FALSE(outcome.image);
    EXPECT_TRUE(outcome.whyNot.startsWith(L("reason_program_not_started").arg(QStringLiteral("svgrender"), QString())
                                              .chopped(1)))
        << outcome.whyNot.toStdString();
    EXPECT_EQ(budget.largeInFlight(), 0);
}

// The drawing's process ended by a signal, before it read the drawing, the first `ends` times it starts (the
// drawing stays in the rest of the test's folder); then svgrender itself.
class EndingProgram {
public:
    EndingProgram(int signal, int ends) {
        const QString count = folder.filePath(QStringLiteral("starts"));
        // perl sets the signal's action back to its default, which a shell may not do for one it found ignored.
        test::writeScript(path, QStringLiteral("ulimit -c 0\nn=$(cat '%1' 2>/dev/null || echo 0)\n"
                                               "echo $((n + 1)) > '%1'\n"
                                               "if [ \"$n\" -lt %2 ]; then exec perl -e '$SIG{%3} = \"DEFAULT\"; kill \"%3\", $$; exit 3'; fi\n"
                                               "exec '%4' \"$@\"\n")
                                    .arg(count)
                                    .arg(ends)
                                    .arg(QString::fromLatin1(::sigabbrev_np(signal)), realProgram)
                                    .toUtf8());
        SvgRasterizer::setProgram(path);
    }
    ~EndingProgram() { SvgRasterizer::setProgram(realProgram); }
    EndingProgram(const EndingProgram&) = delete;
    EndingProgram& operator=(const EndingProgram&) = delete;
    int starts() const { return test::readFile(folder.filePath(QStringLiteral("starts"))).trimmed().toInt(); }

private:
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("svgrender"));
};

// Only what the drawing's process does to itself is librsvg's fault. Ended from outside (a session's end, a closed
// terminal, Ctrl+C, a kill), it is started again; a watcher that ends it every time fails the drawing with that
// reason, never librsvg's.
TEST(SvgProcess, AProcessEndedFromOutsideIsStartedAgain) {
    const struct Case {
        int signal;
        int ends;
        int starts;
        QString whyNot; // empty: drawn
    } cases[] = {
        {SIGTERM, 1, 2, {}},
        {SIGHUP, 1, 2, {}},
        {SIGINT, 2, 3, {}},
        {SIGKILL, 1, 2, {}},
        {SIGTERM, 1000, 3, L("reason_drawing_ended_from_outside").arg(QStringLiteral("SIGTERM")).arg(3)},
        {SIGABRT, 1, 1, L("reason_drawing_stopped")},
        {SIGSEGV, 1, 1, L("reason_drawing_stopped")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ::sigabbrev_np(c.signal) << " " << c.ends << " times");
        const EndingProgram program(c.signal, c.ends);
        DecodeBudget budget(qint64(1) << 30, 0);
        const Outcome outcome = draw(plainDrawing, QSize(40, 20), budget);
        EXPECT_EQ(program.starts(), c.starts);
        EXPECT_EQ(outcome.whyNot.toStdString(), c.whyNot.toStdString());
        ASSERT_EQ(bool(outcome.image), c.whyNot.isEmpty());
        if (outcome.image) {
            EXPECT_EQ(outcome.image->pixelColor(20, 10), QColor(0x1e, 0x3c, 0xdc));
        }
        EXPECT_EQ(budget.largeInFlight(), 0);
    }
}

// A session's end signals the whole process group: the drawing's process may be gone before this process has
// begun to quit. It is started again, and the quit then stops it: the job counts as cut short, to run again.
TEST(SvgProcess, AProcessEndedAsThisProcessQuitsLeavesTheJobCutShort) {
    DecodeBudget budget(qint64(1) << 30, 0);
    std::optional<SvgRasterizer> drawing =
        SvgRasterizer::fromDocument(test::drawingTakingAges(), QStringLiteral("slow.svg"), 0, budget);
    ASSERT_TRUE(drawing);
    struct Drawn {
        std::optional<QImage> image;
        bool cutShort;
    };
    QFuture<Drawn> drawn = QtConcurrent::run([&drawing] {
        const quitting::RefusalWatch watch;
        std::optional<QImage> image = drawing->render(QSize(512, 512));
        return Drawn{std::move(image), watch.refused()};
    });
    const auto drawingProcesses = [] { return test::childrenNamed(::getpid(), "svgrender"); };
    ASSERT_TRUE(test::eventually([&] { return drawingProcesses().size() == 1; }));
    const pid_t first = drawingProcesses().constFirst();
    ::kill(first, SIGTERM);
    ASSERT_TRUE(test::eventually([&] {
        const QList<pid_t> running = drawingProcesses();
        return running.size() == 1 && running.constFirst() != first;
    })) << "started again";
    QThreadPool idle;
    quitting::stopNow(idle, std::chrono::milliseconds(0));
    ASSERT_TRUE(test::eventually([&] { return drawn.isFinished(); }));
    quitting::resetForTests();
    EXPECT_FALSE(drawn.result().image);
    EXPECT_TRUE(drawn.result().cutShort);
    EXPECT_EQ(drawing->refusal(), L("reason_program_stopped_quitting").arg(QStringLiteral("svgrender")));
    EXPECT_TRUE(drawingProcesses().isEmpty());
}

// svgrender under a data-size limit it inherited (ulimit -d), which no share of the budget lets it pass.
class DataLimitedProgram {
public:
    explicit DataLimitedProgram(qint64 kibibytes) {
        test::writeScript(path, QStringLiteral("ulimit -d %1\nexec '%2' \"$@\"\n").arg(kibibytes).arg(realProgram).toUtf8());
    }
    const QString& program() const { return path; }

private:
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("svgrender"));
};

// A render during which an allocation failed is no drawing, though librsvg calls it one: it leaves out what it
// could not get memory for (the element a filter draws, a picture it could not decode). Held under a limit far
// below what they need, whatever the machine's cores add to it, such drawings end for want of memory; one that
// fits under the same limit is drawn.
TEST(SvgProcess, ARenderDuringWhichMemoryRanShortIsNoDrawing) {
    if (sanitized)
        GTEST_SKIP() << "memory limits are checked in the build without AddressSanitizer";
    using State = images::SvgRenderChild::State;
    const struct Case {
        const char* name;
        QByteArray document;
        QSize pixels;
        State state;
    } cases[] = {
        {"a plain drawing", plainDrawing, {1024, 1024}, State::Serving},
        {"an element a filter draws, at five times its size", test::drawingWithAFilterDrawingAnElement(), {1024, 1024},
         State::OverDataLimit},
        {"a picture too large to decode", test::drawingWithAnImageTooLargeToDecode(), {10, 10}, State::OverDataLimit},
    };
    const DataLimitedProgram program(64 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        images::SvgRenderChild child(program.program(), c.document, 0);
        ASSERT_EQ(child.state(), State::Serving);
        std::optional<QString> refusal;
        const std::optional<QImage> image = child.render(c.pixels, refusal);
        EXPECT_EQ(child.state(), c.state);
        ASSERT_EQ(bool(image), c.state == State::Serving);
        if (image) {
            EXPECT_EQ(image->pixelColor(512, 512), QColor(0x1e, 0x3c, 0xdc));
        }
        EXPECT_FALSE(refusal);
    }
}

// A document librsvg cannot read is refused with its reason, as a person reads it.
TEST(SvgProcess, AnUnreadableDocumentIsRefusedWithLibrsvgsReason) {
    const struct Case {
        const char* name;
        QByteArray document;
        QString reason;
    } cases[] = {
        {"an entity that refers to itself",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\">&a;</svg>\n",
         QStringLiteral("Detected an entity reference loop (line 3, column 44)")},
        {"an entity never declared", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n&missing;</svg>",
         QStringLiteral("Entity 'missing' not defined (line 2, column 10)")},
        {"another root", "<html/>", QStringLiteral("XML does not have <svg> root")},
    };
    DecodeBudget budget(qint64(1) << 30, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = draw(c.document, QSize(10, 10), budget);
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(outcome.whyNot.toStdString(), L("reason_not_a_drawing_librsvg_says").arg(c.reason).toStdString());
    }
}

} // namespace
} // namespace kv
