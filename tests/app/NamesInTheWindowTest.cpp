// SPDX-License-Identifier: MIT
// What every tool's table paints in the main window at the sizes a person uses: each name on one line, whole or
// shortened with an ellipsis, and every size whole. The table's viewport is rendered onto a device that records
// the text it is given, so what is checked is what a person would read.
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "app/SelectionMemory.h"
#include "app/WorkflowModels.h"
#include "dummy/DummyFileViewModel.h"
#include "engine/ImageFormat.h"
#include "platform/ByteCountFormat.h"
#include "platform/JobPool.h"
#include "RecordingPreferences.h"
#include "rename/BatchRenameViewModel.h"
#include "rename/RenameTypes.h"

#include "screens/files/rename/RenameCells.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileListScreen.h"
#include "screens/frame/FileTableView.h"
#include "support/NumberedNames.h"
#include "support/Patience.h"
#include "support/RecordingRevealer.h"
#include "widgets/Appearance.h"
#include "widgets/StatusBadge.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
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

// A paint engine that draws nothing and keeps the text it is given, and where everything else it is given went.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<TextRun> runs;
    std::vector<QRectF> marks; // pixmaps, images and shapes, in the painted widget's coordinates

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        runs.push_back({m_transform.map(at), item.text(), item.font()});
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { mark(rect); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { mark(rect); }
    void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { mark(rect); }
    void drawPath(const QPainterPath& path) override { mark(path.boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        mark(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
        mark(QPolygon(QList<QPoint>(points, points + count)).boundingRect().toRectF());
    }
    Type type() const override { return QPaintEngine::User; }

private:
    void mark(const QRectF& rect) { marks.push_back(m_transform.mapRect(rect)); }

    QTransform m_transform;
};

// A device of a widget's size and resolution whose paintings are only recorded.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget& like)
        : m_size(like.size()), m_dpiX(like.logicalDpiX()), m_dpiY(like.logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<TextRun>& runs() const { return m_engine.runs; }
    const std::vector<QRectF>& marks() const { return m_engine.marks; }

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

// The lines a cell shows, top to bottom: the text painted on each baseline.
QStringList linesIn(const std::vector<TextRun>& runs) {
    QStringList lines;
    qreal baseline = 0;
    for (const TextRun& run : runs) {
        if (lines.isEmpty() || qAbs(run.at.y() - baseline) >= 1) {
            lines.append(QString());
            baseline = run.at.y();
        }
        lines.last() += run.text;
    }
    return lines;
}

// `lines` as pieces of `name`, each with the spaces it ends with in the name, painted or not; empty when they
// are not the whole name in order.
QStringList piecesOf(const QString& name, const QStringList& lines) {
    QStringList pieces;
    qsizetype at = 0;
    for (const QString& line : lines) {
        if (!QStringView(name).mid(at).startsWith(line))
            return {};
        qsizetype end = at + line.size();
        while (end < name.size() && name[end].isSpace())
            ++end;
        pieces.append(name.mid(at, end - at));
        at = end;
    }
    return at == name.size() ? pieces : QStringList();
}

// The places where `lines` break their name other than after a separator ("_", "-", ".", a space) or before the
// extension's dot: inside a word, a number or the extension. Each is shown as the two sides of the break.
QStringList breaksInsideParts(const QStringList& lines) {
    const QString name = lines.join(QString());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QStringList wrong;
    qsizetype at = 0;
    for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
        at += lines[line].size();
        const QChar before = name[at - 1];
        const bool afterSeparator = QStringLiteral("_-. ").contains(before) && at - 1 != dot;
        if (!afterSeparator && at != dot)
            wrong.append(lines[line] + QLatin1Char('|') + lines[line + 1]);
    }
    return wrong;
}

// Whether `shown` is `name` with a stretch of it replaced by one ellipsis.
bool isShortened(const QString& shown, const QString& name) {
    const qsizetype mark = shown.indexOf(kEllipsis);
    if (mark < 0 || shown.indexOf(kEllipsis, mark + 1) >= 0 || shown.size() - 1 >= name.size())
        return false;
    return name.startsWith(shown.left(mark)) && name.endsWith(shown.mid(mark + 1));
}

// How far left and right what is painted in a cell reaches, in the painted widget's coordinates.
struct Reach {
    qreal left;
    qreal right;
};

// What `widget` shows inside `cell`: the text and the symbols and badges it paints, and its buttons (whose frames
// show under the pointer); backgrounds that span the cell (rows, sections) are left out. Nothing when the cell
// shows nothing.
std::optional<Reach> reachIn(QWidget& widget, const QRect& cell) {
    TextRecorder recorder(widget);
    widget.render(&recorder);
    std::optional<Reach> reach;
    const auto add = [&reach](qreal left, qreal right) {
        reach = reach ? Reach{std::min(reach->left, left), std::max(reach->right, right)} : Reach{left, right};
    };
    for (const TextRun& run : recorder.runs()) {
        if (cell.contains(run.at.toPoint()))
            add(run.at.x(), run.right());
    }
    for (const QRectF& mark : recorder.marks()) {
        if (cell.contains(mark.center().toPoint()) && mark.width() < cell.width() - 1)
            add(mark.left(), mark.right());
    }
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>()) {
        const QRect shown(button->mapTo(&widget, QPoint(0, 0)), button->size());
        if (button->isVisible() && cell.contains(shown.center()))
            add(shown.left(), shown.left() + shown.width());
    }
    return reach;
}

// The room a column's content needs: from its cell's leading edge to the furthest it reaches, and as much again
// as the nearest it starts after that edge (the cell's margin, on its other side too).
class Need {
public:
    // Takes in what one cell painted; false when it runs out of the cell.
    bool take(const std::optional<Reach>& reach, const QRect& cell) {
        if (!reach)
            return true;
        m_margin = std::min(m_margin, reach->left - cell.left());
        m_furthest = std::max(m_furthest, reach->right - cell.left());
        return reach->left >= cell.left() - 0.5 && reach->right <= cell.left() + cell.width() + 0.5;
    }
    qreal width() const { return m_furthest < 0 ? 0 : m_furthest + std::max<qreal>(m_margin, 0); }

private:
    qreal m_margin = std::numeric_limits<qreal>::max();
    qreal m_furthest = -1;
};

// The default size, a smaller one and the smallest the window allows.
const QSize kSizes[] = {QSize(1100, 720), QSize(1000, 600), QSize(1000, 560)};

// A tool at a window size, for traces.
std::string toolAt(SidebarItem tool, QSize size) {
    return kv::rawValue(tool).toStdString() + " at " + std::to_string(size.width()) + "x"
           + std::to_string(size.height());
}

const QString kLongName = QStringLiteral("screenshot_2024-03-18_at_14.52.07_edited_final_0001.png");
// A name whose number and extension are too long to keep whole beside its start in a narrow window.
const QString kNumberedName = QStringLiteral("a_very_long_png_file_name_with_many_words_and_digits_1234567.png");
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
                kv::FileItem item = listedFile(key, name);
                item.status = kv::ProcessingStatus::completed();
                item.outputPath = item.path;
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
    // A file of kBytes bytes in the tool's folder (`key`), as the tool's list holds it.
    kv::FileItem listedFile(const QString& key, const QString& name) {
        const QString path = dir.filePath(key + QLatin1Char('/') + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        EXPECT_EQ(file.write(QByteArray(kBytes, 'x')), kBytes);
        return kv::FileItem::forFile(path, kBytes);
    }
    // A tool whose list a test fills, and the column of its format badges (-1: none).
    struct ListTool {
        SidebarItem tool;
        kv::FileListStore& list;
        int formatColumn;
    };
    // The tools whose lists now hold `rows`, and nothing else.
    std::vector<ListTool> listedInEveryTool(const QList<kv::FileItem>& rows) {
        std::vector<ListTool> tools{
            {SidebarItem::ImageCompress, models.model<kv::ImageCompressViewModel>()->fileList(), -1},
            {SidebarItem::ImageConverter, models.model<kv::ImageConverterViewModel>()->fileList(), 1},
            {SidebarItem::ImageResize, models.model<kv::ImageResizeViewModel>()->fileList(), -1},
            {SidebarItem::DummyFileGenerator, models.model<kv::DummyFileViewModel>()->fileList(), -1},
        };
        for (const ListTool& tool : tools)
            tool.list.replaceAll(rows);
        return tools;
    }
    // The table of `tool` in a window of `size`, its settings panel shown, once it lists `rows` entries, more than
    // it shows (its scroll bar takes its share of the width); nullptr when it never does.
    kv::FileTableView* longListIn(SidebarItem tool, QSize size, int rows) {
        window->select(tool);
        auto* screen = qobject_cast<kv::FileListScreen*>(window->currentScreen());
        if (!screen || !screen->isPanelShown())
            return nullptr;
        kv::FileTableView* table = screen->table();
        const bool shown = kv::test::eventually([&] {
            return window->size() == size && table->isVisible() && table->model()->rowCount() == rows
                   && table->verticalScrollBar()->isVisible();
        });
        QApplication::processEvents();
        return shown ? table : nullptr;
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
    for (const QSize size : kSizes) {
        window->resize(size);
        for (const auto& tool : tools) {
            SCOPED_TRACE(toolAt(tool.tool, size));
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

// With the settings panel shown, at the default size and at the smallest width the window allows, every column
// of the compress, converter, resize and dummy tables but the name is as wide as its widest content or its title
// needs, with the cell's margin either side, and no wider; the name takes the rest. The rows show each column's
// widest values: every state, 999 bytes, every pair of formats. A long name shortened in the middle keeps more
// than a handful of characters of its start.
TEST_F(NamesInTheWindow, TheNameTakesWhatTheOtherColumnsLeave) {
    QList<kv::FileItem> rows;
    const kv::ProcessingStatus states[] = {kv::ProcessingStatus::completed(), kv::ProcessingStatus::pending(),
                                           kv::ProcessingStatus::processing(),
                                           kv::ProcessingStatus::failed(QStringLiteral("The disk is full."))};
    // More rows than the window shows, so that a scroll bar takes its share of the width too.
    for (std::size_t i = 0; i < 2 * kv::allImageFormats.size(); ++i) {
        const QString name = i == 0 ? kNumberedName : QStringLiteral("pic_%1.png").arg(i);
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(999, 'x')), 999);
        file.close();
        kv::FileItem item = kv::FileItem::forFile(path, 999);
        item.status = states[i % std::size(states)];
        if (item.status.kind() == kv::ProcessingStatus::Kind::Completed) {
            item.outputPath = path;
            item.outputSize = 10;
        }
        item.originalFormat = kv::rawValue(kv::allImageFormats[i % kv::allImageFormats.size()]);
        item.targetFormat = item.originalFormat;
        rows << item;
    }
    const std::vector<ListTool> tools = listedInEveryTool(rows);

    for (const QSize size : kSizes) {
        window->resize(size);
        for (const ListTool& tool : tools) {
            SCOPED_TRACE(toolAt(tool.tool, size));
            kv::FileTableView* table = longListIn(tool.tool, size, int(rows.size()));
            ASSERT_NE(table, nullptr);
            QHeaderView* header = table->horizontalHeader();

            int others = 0;
            for (int column = 1; column < header->count(); ++column)
                others += header->sectionSize(column);
            EXPECT_EQ(header->sectionSize(0), table->viewport()->width() - others) << "the name takes the rest";
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible());

            for (int column = 1; column < header->count(); ++column) {
                SCOPED_TRACE("column " + header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
                Need title;
                const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                    header->viewport()->height());
                EXPECT_TRUE(title.take(reachIn(*header->viewport(), section), section)) << "the title runs out";
                Need need;
                // Every pair of formats, each target in turn over rows of every source.
                const int passes = column == tool.formatColumn ? int(kv::allImageFormats.size()) : 1;
                for (int pass = 0; pass < passes; ++pass) {
                    if (column == tool.formatColumn) {
                        QList<kv::FileItem> converting = rows;
                        for (kv::FileItem& item : converting)
                            item.targetFormat = kv::rawValue(kv::allImageFormats[std::size_t(pass)]);
                        tool.list.replaceAll(converting);
                        QApplication::processEvents();
                    }
                    for (int row = 0; row < rows.size(); ++row) {
                        const QModelIndex index = table->model()->index(row, column);
                        table->scrollTo(index);
                        QApplication::processEvents();
                        const QRect cell = table->visualRect(index);
                        EXPECT_TRUE(need.take(reachIn(*table->viewport(), cell), cell)) << "row " << row << " runs out";
                    }
                }
                if (column == tool.formatColumn)
                    tool.list.replaceAll(rows);
                EXPECT_GT(need.width(), 0);
                const qreal needed = std::max(title.width(), need.width());
                // A pixel or two more for rounding, and for the margins the style gives a title beside its padding.
                EXPECT_LE(header->sectionSize(column), std::ceil(needed) + 3)
                    << "wider than its title (" << title.width() << ") or its content (" << need.width() << ") needs";
            }

            const QModelIndex first = table->model()->index(0, 0);
            table->scrollTo(first);
            QApplication::processEvents();
            const QString shown = joined(textIn(*table, 0, 0));
            ASSERT_TRUE(shown == kNumberedName || isShortened(shown, kNumberedName)) << shown.toStdString();
            EXPECT_GT(shown.indexOf(kEllipsis) < 0 ? shown.size() : shown.indexOf(kEllipsis), 5)
                << shown.toStdString() << " keeps too little of its start";
        }
    }
}

// Whether `text` stops inside a run of digits of `name` where it shows only its first `length` characters.
bool cutsANumber(const QString& name, qsizetype length) {
    return length > 0 && length < name.size() && name[length - 1].isDigit() && name[length].isDigit();
}

// Every image tool and the dummy generator listing forty camera and numbered names, at the default size, a smaller
// one and the smallest window, with the settings panel shown: no two rows read the same, and no shortened name
// shows a number cut at its start or in its middle ("IMG202…", "x_1234…"). The other columns show their content
// whole beside them.
TEST_F(NamesInTheWindow, CameraAndNumberedNamesReadApartInEveryTool) {
    const QStringList names = kv::test::cameraAndNumberedNames();
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("numbered"))));
    QList<kv::FileItem> rows;
    for (const QString& name : names) {
        kv::FileItem item = listedFile(QStringLiteral("numbered"), name);
        item.status = rows.size() % 3 == 0 ? kv::ProcessingStatus::processing() : kv::ProcessingStatus::completed();
        if (item.status.kind() == kv::ProcessingStatus::Kind::Completed) {
            item.outputPath = item.path;
            item.outputSize = 123'456;
        }
        item.originalFormat = name.endsWith(QStringLiteral(".jpg")) ? QStringLiteral("JPEG") : QStringLiteral("PNG");
        item.targetFormat = QStringLiteral("WebP");
        rows << item;
    }
    const std::vector<ListTool> tools = listedInEveryTool(rows);

    for (const QSize size : kSizes) {
        window->resize(size);
        for (const ListTool& tool : tools) {
            SCOPED_TRACE(toolAt(tool.tool, size));
            kv::FileTableView* table = longListIn(tool.tool, size, int(rows.size()));
            ASSERT_NE(table, nullptr);
            QHeaderView* header = table->horizontalHeader();
            QStringList shownNames;
            for (int row = 0; row < rows.size(); ++row) {
                table->scrollTo(table->model()->index(row, 0));
                QApplication::processEvents();
                const QString name = table->model()->index(row, 0).data().toString();
                const QString shown = joined(textIn(*table, row, 0));
                SCOPED_TRACE(shown.toStdString());
                ASSERT_TRUE(shown == name || isShortened(shown, name)) << name.toStdString();
                EXPECT_FALSE(cutsANumber(name, shown.indexOf(kEllipsis))) << "a number cut at its start or middle";
                EXPECT_FALSE(shownNames.contains(shown)) << "reads like another row";
                shownNames << shown;
                for (int column = 1; column < header->count(); ++column) {
                    const QRect cell = table->visualRect(table->model()->index(row, column));
                    Need need;
                    EXPECT_TRUE(need.take(reachIn(*table->viewport(), cell), cell)) << "column " << column << " runs out";
                }
            }
        }
    }
}

// Batch Rename with a list of camera and numbered names, at the default size, a smaller one and the smallest
// window. A name and its new name break only after a separator or before the extension's dot, never inside a
// number, a word or the extension; a row is as tall as its lines, a few at most, and more than four rows are in
// sight. The status and actions columns are as wide as their badges and buttons (or titles) need, with the cell's
// margin either side, and no wider; the two names share the rest, each as much room for its text beside the
// first one's symbol.
TEST_F(NamesInTheWindow, RenameNamesBreakBetweenTheirParts) {
    const QStringList names{
        QStringLiteral("scan_0001.png"),
        QStringLiteral("IMG_20240517_143255.jpg"),
        QStringLiteral("Urlaub_Sommer_2024_Strand_042.jpg"),
        QStringLiteral("scan_0002.png"),
        QStringLiteral("PXL_20231224_181512345.jpg"),
        QStringLiteral("DSC01234.JPG"),
        QStringLiteral("Screenshot 2024-03-18 at 14.52.07.png"),
        QStringLiteral("IMG_20240517_143301.jpg"),
        QStringLiteral("Rechnung-2024-000123.pdf"),
        QStringLiteral("scan_0003.png"),
        QStringLiteral("20240517_143255_HDR.heic"),
        QStringLiteral("Urlaub_Sommer_2024_Berge_007.jpg"),
    };
    const kv::ProcessingStatus states[] = {kv::ProcessingStatus::pending(), kv::ProcessingStatus::completed(),
                                           kv::ProcessingStatus::failed(QStringLiteral("The disk is full."))};
    // The rename list as a run left it, read by the model when the tool first opens.
    const QString key = kv::BatchRenameViewModel::filesListKey;
    QList<kv::FileItem> rows;
    for (const QString& name : names) {
        kv::FileItem item = listedFile(key, name);
        item.status = states[rows.size() % std::size(states)];
        rows << item;
    }
    {
        kv::FileListStore list(prefs, key, kv::FileListStore::Diagnostics::Quiet);
        list.replaceAll(rows);
        list.save();
    }
    window->select(SidebarItem::BatchRename);
    auto* model = models.model<kv::BatchRenameViewModel>();
    ASSERT_EQ(model->files().size(), names.size()) << "the list was read when the tool first opened";
    model->setPattern(kv::RenamePattern::OriginalName);
    model->setPrefix(QStringLiteral("Holiday"));
    model->setSuffix(QStringLiteral("edited"));

    // The widest badge, as the badge paints each state.
    qreal widestBadge = 0;
    for (const kv::ProcessingStatus& state :
         {kv::ProcessingStatus::pending(), kv::ProcessingStatus::processing(), kv::ProcessingStatus::completed(),
          kv::ProcessingStatus::failed(QString())}) {
        // On a wider ground, so that its tinted background counts as the badge's own.
        QWidget ground;
        auto* badge = new kv::StatusBadge(state, &ground);
        badge->setGeometry(QRect(QPoint(20, 10), badge->sizeHint()));
        ground.resize(badge->width() + 40, badge->height() + 20);
        const std::optional<Reach> reach = reachIn(ground, ground.rect());
        ASSERT_TRUE(reach);
        widestBadge = std::max(widestBadge, reach->right - reach->left);
    }
    const qreal lineHeight = QFontMetricsF(kv::textStyles::body()).lineSpacing();

    for (const QSize size : kSizes) {
        SCOPED_TRACE(toolAt(SidebarItem::BatchRename, size));
        window->resize(size);
        auto* screen = qobject_cast<kv::FileListScreen*>(window->currentScreen());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPanelShown());
        kv::FileTableView* table = screen->table();
        ASSERT_TRUE(kv::test::eventually([&] {
            return window->size() == size && table->isVisible() && table->model()->rowCount() == names.size()
                   && table->model()->index(0, 1).data().toString().startsWith(QStringLiteral("Holiday_"));
        }));
        QApplication::processEvents();
        QHeaderView* header = table->horizontalHeader();
        ASSERT_EQ(header->count(), 4);

        EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3),
                  table->viewport()->width());
        EXPECT_LE(qAbs(header->sectionSize(0) - kv::renameui::WrappedNameDelegate::leadingSymbolWidth()
                       - header->sectionSize(1)),
                  1)
            << "the names' texts share the room";
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible());

        table->scrollToTop();
        QApplication::processEvents();
        int inSight = 0;
        for (int row = 0; row < names.size(); ++row) {
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            if (cell.top() >= 0 && cell.bottom() < table->viewport()->height())
                ++inSight;
        }
        EXPECT_GT(inSight, 4);

        Need status;
        Need actions;
        qreal badgeMargin = std::numeric_limits<qreal>::max();
        for (int row = 0; row < names.size(); ++row) {
            table->scrollTo(table->model()->index(row, 0));
            QApplication::processEvents();
            qsizetype mostLines = 0;
            for (int column : {0, 1}) {
                const QString name = table->model()->index(row, column).data().toString();
                SCOPED_TRACE(name.toStdString());
                const QStringList painted = linesIn(textIn(*table, row, column));
                const QStringList lines = piecesOf(name, painted);
                EXPECT_FALSE(lines.isEmpty())
                    << painted.join(QStringLiteral(" / ")).toStdString() << " is not the whole name";
                EXPECT_EQ(breaksInsideParts(lines).join(QStringLiteral(", ")).toStdString(), "")
                    << lines.join(QStringLiteral(" / ")).toStdString();
                EXPECT_LE(lines.size(), 4) << lines.join(QStringLiteral(" / ")).toStdString();
                mostLines = std::max(mostLines, lines.size());
            }
            // No taller than its longest name's lines need (or a line's worth for the badge and buttons).
            EXPECT_LE(table->rowHeight(row),
                      std::ceil(std::max<qsizetype>(mostLines, 2) * lineHeight) + 2 * kv::kCellVerticalPadding + 1)
                << "row " << row;

            const QRect statusCell = table->visualRect(table->model()->index(row, 2));
            const std::optional<Reach> badge = reachIn(*table->viewport(), statusCell);
            EXPECT_TRUE(status.take(badge, statusCell)) << "row " << row << "'s badge runs out";
            if (badge)
                badgeMargin = std::min(badgeMargin, badge->left - statusCell.left());
            const QRect actionsCell = table->visualRect(table->model()->index(row, 3));
            EXPECT_TRUE(actions.take(reachIn(*table->viewport(), actionsCell), actionsCell))
                << "row " << row << "'s buttons run out";
        }

        for (int column : {2, 3}) {
            SCOPED_TRACE("column " + header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            Need title;
            const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                header->viewport()->height());
            EXPECT_TRUE(title.take(reachIn(*header->viewport(), section), section)) << "the title runs out";
            const qreal content = column == 2 ? widestBadge + 2 * badgeMargin : actions.width();
            EXPECT_GT(content, 0);
            // A pixel or two more for rounding, and for the margins the style gives a title beside its padding.
            EXPECT_LE(header->sectionSize(column), std::ceil(std::max(title.width(), content)) + 3)
                << "wider than its title (" << title.width() << ") or its content (" << content << ") needs";
        }
        EXPECT_GT(status.width(), 0);
    }
}

// Batch Rename listing forty camera, numbered and banner names (more than the window shows, so that a scroll bar
// takes its share of the width), at the default size, a smaller one and the smallest window: both name columns
// keep each number of a name on one line. A piece of a number on one line and its last digit beside the extension
// on the next would read as other numbers, the same on every row.
TEST_F(NamesInTheWindow, RenameKeepsEveryNumberOnOneLine) {
    const QString key = kv::BatchRenameViewModel::filesListKey;
    QList<kv::FileItem> rows;
    for (const QString& name : kv::test::cameraAndNumberedNames())
        rows << listedFile(key, name);
    {
        kv::FileListStore list(prefs, key, kv::FileListStore::Diagnostics::Quiet);
        list.replaceAll(rows);
        list.save();
    }
    window->select(SidebarItem::BatchRename);
    auto* model = models.model<kv::BatchRenameViewModel>();
    ASSERT_EQ(model->files().size(), rows.size());
    model->setPattern(kv::RenamePattern::OriginalName);
    const QRegularExpression number(QStringLiteral("\\d+"));

    for (const QSize size : kSizes) {
        SCOPED_TRACE(toolAt(SidebarItem::BatchRename, size));
        window->resize(size);
        auto* screen = qobject_cast<kv::FileListScreen*>(window->currentScreen());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPanelShown());
        kv::FileTableView* table = screen->table();
        ASSERT_TRUE(kv::test::eventually([&] {
            return window->size() == size && table->isVisible() && table->model()->rowCount() == rows.size()
                   && table->model()->index(0, 1).data().toString() == rows[0].name
                   && table->verticalScrollBar()->isVisible();
        }));
        QApplication::processEvents();
        for (int row = 0; row < rows.size(); ++row) {
            table->scrollTo(table->model()->index(row, 0));
            QApplication::processEvents();
            for (int column : {0, 1}) {
                const QString& name = rows[row].name;
                const QStringList lines = linesIn(textIn(*table, row, column));
                SCOPED_TRACE(lines.join(QStringLiteral(" / ")).toStdString());
                ASSERT_EQ(lines.join(QString()), name);
                for (auto digits = number.globalMatch(name); digits.hasNext();) {
                    const QString run = digits.next().captured();
                    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                            [&](const QString& line) { return line.contains(run); }))
                        << "column " << column << " breaks " << run.toStdString();
                }
            }
        }
    }
}

} // namespace
