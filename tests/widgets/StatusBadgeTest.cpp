// SPDX-License-Identifier: MIT
#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/StatusBadge.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using kv::ProcessingStatus;

// Paints on white at exactly the painter's own size hint, so any pixel close to the state's colour
// comes from the badge.
QImage paintBadge(const ProcessingStatus& status) {
    const QSize size = kv::StatusBadgePainter::sizeHint(status);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    kv::StatusBadgePainter::paint(&painter, image.rect(), status);
    return image;
}

// Each state must map to its symbol name, label key and colour, and the painted badge must carry
// that colour in more than 20 pixels.
TEST(StatusBadge, EachStateHasItsSymbolLabelAndColour) {
    struct Case {
        ProcessingStatus status;
        const char* symbol;
        const char* text;
        QColor colour;
    };
    const Case cases[] = {
        {ProcessingStatus::pending(), "clock.fill", "Pending", kv::colors::orange()},
        {ProcessingStatus::processing(), "hourglass", "Processing", kv::colors::blue()},
        {ProcessingStatus::completed(), "checkmark.circle.fill", "Completed", kv::colors::green()},
        {ProcessingStatus::failed(QStringLiteral("disk full")), "xmark.circle.fill", "Failed", kv::colors::red()},
    };
    for (const Case& c : cases) {
        const kv::StatusBadgeLook look = kv::statusBadgeLook(c.status.kind());
        EXPECT_EQ(look.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(kv::L(look.labelKey), QString::fromLatin1(c.text));
        EXPECT_EQ(look.colour, c.colour);

        // The painted badge carries the state's colour: its tinted background and its symbol and text.
        const QImage image = paintBadge(c.status);
        int strong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel counts only if all three channels are within 39 of the state's colour; a
                // pixel off by 40 or more in any one channel is not counted.
                if (qAbs(pixel.red() - c.colour.red()) < 40 && qAbs(pixel.green() - c.colour.green()) < 40 &&
                    qAbs(pixel.blue() - c.colour.blue()) < 40)
                    ++strong;
            }
        EXPECT_GT(strong, 20) << c.text;
    }
}

// An empty message and a 500-character one must paint identical images, so the message is not
// drawn; it appears only as the tooltip, which a later non-failed state clears.
TEST(StatusBadge, EveryFailureLooksTheSameAndTellsItsMessageOnHover) {
    const ProcessingStatus shortFailure = ProcessingStatus::failed(QString());
    const ProcessingStatus longFailure = ProcessingStatus::failed(QString(500, QLatin1Char('x')));
    EXPECT_EQ(paintBadge(shortFailure), paintBadge(longFailure));

    kv::StatusBadge badge(ProcessingStatus::failed(QStringLiteral("The image could not be read.")));
    EXPECT_EQ(badge.toolTip(), QStringLiteral("The image could not be read."));
    badge.setStatus(ProcessingStatus::completed());
    EXPECT_TRUE(badge.toolTip().isEmpty());
    EXPECT_EQ(badge.sizeHint(), kv::StatusBadgePainter::sizeHint(ProcessingStatus::completed()));
}

// Resized to each state's hint before grabbing, so the two images differ by content, not by a
// stale size.
TEST(StatusBadge, AChangeOfStateRedrawsTheBadge) {
    kv::StatusBadge badge(ProcessingStatus::processing());
    badge.resize(badge.sizeHint());
    const QImage before = badge.grab().toImage();
    badge.setStatus(ProcessingStatus::completed());
    badge.resize(badge.sizeHint());
    EXPECT_NE(badge.grab().toImage(), before);
}

// The delegate takes each row's state from a function of the index, so row 1 here is the failed
// state from the list and not anything stored in the model.
TEST(StatusBadgeDelegate, DrawsTheRowsStateAndSizesTheCellForIt) {
    QStandardItemModel model(2, 1);
    const QList<ProcessingStatus> states{ProcessingStatus::pending(), ProcessingStatus::failed(QStringLiteral("no"))};
    kv::StatusBadgeDelegate delegate(
        [&](const QModelIndex& index) -> std::optional<ProcessingStatus> { return states.at(index.row()); });
    QTableView view;
    view.setModel(&model);
    view.setItemDelegateForColumn(0, &delegate);

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 40);
    const QSize hint = delegate.sizeHint(option, model.index(1, 0));
    // The cell must leave at least 8 pixels of height beyond the badge itself.
    EXPECT_GE(hint.height(), kv::StatusBadgePainter::sizeHint(states[1]).height() + 8);

    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    option.widget = &view;
    delegate.paint(&painter, option, model.index(1, 0));
    painter.end();
    QImage expected(200, 40, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    // Only checks that something other than plain white was drawn, not what it was.
    EXPECT_NE(image, expected);
}

} // namespace
