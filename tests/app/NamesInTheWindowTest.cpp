// SPDX-License-Identifier: MIT
// What every tool's table paints in the main window at the sizes a person uses: each name on one line, whole or
// shortened with an ellipsis, and every size whole. The table's viewport is rendered onto a device that records
// the text it is given, so what is checked is what a person would read.
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "app/SelectionMemory.h"
#include "app/WorkflowModels.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/ByteCountFormat.h"
#include "platform/JobPool.h"
#include "RecordingPreferences.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/frame/FileTableView.h"
#include "support/Patience.h"
#include "support/RecordingRevealer.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace {

using kv::SidebarItem;

constexpr double kNow = 1'700'000'000.0;
const QChar kEllipsis(0x2026);

// A piece of text as a painter handed it on: where its baseline starts (in the painted widget's coordinates),
// the text and the font it was drawn in.
struct TextRun {
    QPointF at;
    QString text;
    QFont font;
    qreal right() const { return at.x() + QFontMetricsF(font).horizontalAdvance(text); }
};

// A paint engine that draws nothing and keeps the text it is given.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<TextRun> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        runs.push_back({m_transform.map(at), item.text(), item.font()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

// A device of a widget's size and resolution whose paintings are only recorded.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget& like)
        : m_size(like.size()), m_dpiX(like.logicalDpiX()), m_dpiY(like.logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<TextRun>& runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * m_dpiX);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * m_dpiY);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    mutable TextRecordingEngine m_engine;
};

// The text painted in one cell of the table, its runs in reading order.
std::vector<TextRun> textIn(const kv::FileTableView& table, int row, int column) {
    TextRecorder recorder(*table.viewport());
    table.viewport()->render(&recorder);
    const QRect cell = table.visualRect(table.model()->index(row, column));
    std::vector<TextRun> runs;
    for (const TextRun& run : recorder.runs()) {
        if (cell.contains(run.at.toPoint()))
            runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end(), [](const TextRun& a, const TextRun& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    return runs;
}

QString joined(const std::vector<TextRun>& runs) {
    QString text;
    for (const TextRun& run : runs)
        text += run.text;
    return text;
}

int linesOf(const std::vector<TextRun>& runs) {
    std::vector<qreal> baselines;
    for (const TextRun& run : runs) {
        if (std::none_of(baselines.begin(), baselines.end(), [&](qreal y) { return qAbs(y - run.at.y()) < 1; }))
            baselines.push_back(run.at.y());
    }
    return int(baselines.size());
}

// Whether `shown` is `name` with a stretch of it replaced by one ellipsis.
bool isShortened(const QString& shown, const QString& name) {
    const qsizetype mark = shown.indexOf(kEllipsis);
    if (mark < 0 || shown.indexOf(kEllipsis, mark + 1) >= 0 || shown.size() - 1 >= name.size())
        return false;
    return name.startsWith(shown.left(mark)) && name.endsWith(shown.mid(mark + 1));
}

const QString kLongName = QStringLiteral("screenshot_2024-03-18_at_14.52.07_edited_final_0001.png");
const QString kShortName = QStringLiteral("pic_1.png");
constexpr int kBytes = 783;

class NamesInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Every tool's list as the last run left it: the long name, then the short one, both done.
        const QList<QString> keys{QString::fromLatin1(kv::ImageCompressViewModel::filesListKey),
                                  QString::fromLatin1(kv::ImageConverterViewModel::filesListKey),
                                  QString::fromLatin1(kv::ImageResizeViewModel::filesListKey),
                                  kv::DummyFileViewModel::filesListKey, kv::BatchRenameViewModel::filesListKey};
        for (const QString& key : keys) {
            QDir().mkpath(dir.filePath(key));
            kv::FileListStore list(prefs, key, kv::FileListStore::Diagnostics::Quiet);
            for (const QString& name : {kLongName, kShortName}) {
                const QString path = dir.filePath(key + QLatin1Char('/') + name);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(QByteArray(kBytes, 'x')), kBytes);
                file.close();
                kv::FileItem item = kv::FileItem::forFile(path, kBytes);
                item.status = kv::ProcessingStatus::completed();
                item.outputPath = path;
                item.outputSize = kBytes;
                item.originalFormat = QStringLiteral("png");
                item.targetFormat = QStringLiteral("webp");
                list.append(item);
            }
            list.save();
        }
        kv::registerWorkflowModels(models, prefs);
        screens = kv::ScreenFactory::standard();
        const kv::ScreenContext context{models, prefs, revealer};
        window = std::make_unique<kv::MainWindow>(context, screens, [] { return kNow; }, kv::MainWindow::Commands{});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kv::test::patienceMs));
    }
    void TearDown() override {
        window.reset();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    kv::test::RecordingPreferences prefs;
    kv::ModelRegistry models;
    kv::test::RecordingRevealer revealer;
    kv::ScreenFactory screens;
    std::unique_ptr<kv::MainWindow> window;
};

// At the default size, a smaller one and the smallest the window allows, every tool's name cell shows a long
// name and a short one on one line, whole or shortened with an ellipsis, inside its cell; the short name is whole
// too. Only Batch Rename lets a name wrap, and shows it whole over its lines. A size cell's first line shows its
// whole text ("783 bytes") at every size.
TEST_F(NamesInTheWindow, EveryNameOnOneLineAndEverySizeWhole) {
    const struct {
        SidebarItem tool;
        bool wraps;     // the name wraps over lines, whole, rather than being shortened
        int sizeColumn; // -1: no size column
    } tools[] = {
        {SidebarItem::ImageCompress, false, 1},      {SidebarItem::ImageConverter, false, 2},
        {SidebarItem::ImageResize, false, 1},        {SidebarItem::DummyFileGenerator, false, 1},
        {SidebarItem::BatchRename, true, -1},
    };
    for (const QSize size : {QSize(1100, 720), QSize(1000, 600), QSize(1000, 560)}) {
        window->resize(size);
        for (const auto& tool : tools) {
            SCOPED_TRACE(kv::rawValue(tool.tool).toStdString() + " at " + std::to_string(size.width()) + "x"
                         + std::to_string(size.height()));
            window->select(tool.tool);
            auto* table = window->currentScreen()->findChild<kv::FileTableView*>();
            ASSERT_NE(table, nullptr);
            ASSERT_TRUE(kv::test::eventually([&] {
                return window->size() == size && table->isVisible() && table->model()->rowCount() == 2;
            }));
            QApplication::processEvents();
            for (int row = 0; row < 2; ++row) {
                const QString name = table->model()->index(row, 0).data().toString();
                SCOPED_TRACE(name.toStdString());
                const std::vector<TextRun> runs = textIn(*table, row, 0);
                ASSERT_FALSE(runs.empty());
                const QString shown = joined(runs);
                const QRect cell = table->visualRect(table->model()->index(row, 0));
                for (const TextRun& run : runs)
                    EXPECT_LE(run.right(), cell.right() + 1) << run.text.toStdString() << " runs out of its cell";
                if (tool.wraps) {
                    EXPECT_EQ(shown.toStdString(), name.toStdString());
                    continue;
                }
                EXPECT_EQ(linesOf(runs), 1) << shown.toStdString();
                EXPECT_TRUE(shown == name || isShortened(shown, name)) << shown.toStdString();
                if (name == kShortName) {
                    EXPECT_EQ(shown.toStdString(), name.toStdString()) << "every column leaves a short name room";
                }
            }
            if (tool.sizeColumn >= 0) {
                const std::vector<TextRun> runs = textIn(*table, 1, tool.sizeColumn);
                const QRect cell = table->visualRect(table->model()->index(1, tool.sizeColumn));
                ASSERT_FALSE(runs.empty());
                std::vector<TextRun> firstLine;
                std::copy_if(runs.begin(), runs.end(), std::back_inserter(firstLine),
                             [&](const TextRun& run) { return qAbs(run.at.y() - runs.front().at.y()) < 1; });
                EXPECT_EQ(joined(firstLine).toStdString(), kv::formatByteCount(kBytes).toStdString());
                for (const TextRun& run : runs)
                    EXPECT_LE(run.right(), cell.right() + 1) << run.text.toStdString() << " runs out of its cell";
            }
        }
    }
}

} // namespace
