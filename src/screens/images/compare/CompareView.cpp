// SPDX-License-Identifier: MIT
#include "screens/images/compare/CompareView.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// The compare area is inset 16 pixels from each edge of the widget, and the label row a further 12
// pixels inside that area.
constexpr int kAreaPadding = 16;
constexpr int kLabelRowPadding = 12;
constexpr qreal kCornerRadius = 8;

// Scales the image to the largest size that fits the area with its aspect ratio kept, then centres
// it. For example, 400×200 in a 300×300 area at the origin gives (0, 75, 300, 150). An empty image
// gives an empty rect.
QRectF fittedRect(const QSizeF& image, const QRectF& area) {
    if (image.isEmpty())
        return {};
    const QSizeF size = image.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height()};
}

void paintShadowedCircle(QPainter& painter, const QPointF& centre, qreal radius, const QColor& fill) {
    // A soft shadow of a few growing, fading rings under the circle, 2 points down.
    painter.setPen(Qt::NoPen);
    // Rings are drawn largest first, so the smaller and darker rings lie on top. Alpha is
    // 0.3·255/(ring+1): 15 for ring 4 and 38 for ring 1. Each ring's radius is the circle's radius
    // plus the ring number.
    for (int ring = 4; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, int(0.3 * 255 / (ring + 1))));
        painter.drawEllipse(centre + QPointF(0, 2), radius + ring, radius + ring);
    }
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

CompareView::CompareView(Labels labels, bool showInputError, QWidget* parent)
    : QWidget(parent), m_labels(std::move(labels)), m_showInputError(showInputError) {
    setObjectName(QStringLiteral("compareView"));
    // Mouse tracking delivers move events with no button pressed, which lets the cursor change
    // when the pointer is over the handle.
    setMouseTracking(true);
    // Strong focus lets the view take focus by click or tab, so the arrow, Home and End keys reach
    // `keyPressEvent`.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CompareView::setInputImage(const QImage& image) {
    m_input = image;
    // Dropping the cached pixmap makes the next paint rescale from the new image.
    m_inputCache = QPixmap();
    update();
}

void CompareView::setOutputImage(const QImage& image) {
    m_output = image;
    m_outputCache = QPixmap();
    update();
}

void CompareView::setSliderPosition(double position) {
    // The position is clamped to [0, 1], so 1.3 becomes 1.0, while NaN or infinity keeps the
    // current position. An unchanged value neither repaints nor emits, so pressing a key at either
    // end does nothing.
    const double clamped = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : m_position;
    if (clamped == m_position)
        return;
    m_position = clamped;
    update();
    Q_EMIT sliderPositionChanged(m_position);
}

QRect CompareView::compareArea() const {
    return rect().adjusted(kAreaPadding, kAreaPadding, -kAreaPadding, -kAreaPadding);
}

int CompareView::dividerX() const {
    const QRect area = compareArea();
    // For example, with the area's left edge at 16, a width of 300 and a position of 0.5, the
    // divider is at x = 16 + 150 = 166.
    return area.left() + int(std::lround(m_position * area.width()));
}

QPoint CompareView::handleCentre() const {
    const QRect area = compareArea();
    const int radius = kHandleDiameter / 2;
    // The handle's centre stays one radius inside the area so the circle does not overhang it,
    // while the line still runs to the edges. In an area narrower than the handle, `high` equals
    // `low`.
    const int low = area.left() + radius;
    const int high = std::max(low, area.left() + area.width() - radius);
    return {std::clamp(dividerX(), low, high), area.top() + area.height() / 2};
}

void CompareView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Each press of an arrow key moves the divider by 5% of the area's width.
    case Qt::Key_Left: setSliderPosition(m_position - 0.05); break;
    case Qt::Key_Right: setSliderPosition(m_position + 0.05); break;
    case Qt::Key_Home: setSliderPosition(0.0); break;
    case Qt::Key_End: setSliderPosition(1.0); break;
    // Other keys go to the base class and are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool CompareView::onHandle(const QPoint& point) const {
    const QRect area = compareArea();
    const QPoint centre = handleCentre();
    const QPoint offset = point - centre;
    // The hit test compares the squared distance to the squared radius in integers, so no square
    // root is taken.
    const bool onCircle = offset.x() * offset.x() + offset.y() * offset.y() <= (kHandleDiameter / 2) * (kHandleDiameter / 2);
    // The line is 2 points wide; a few points either side still catch it.
    const bool onLine = std::abs(point.x() - dividerX()) <= 5 && point.y() >= area.top() && point.y() <= area.bottom();
    return onCircle || onLine;
}

const QPixmap& CompareView::fitted(const QImage& image, QPixmap& cache, const QRect& area) const {
    const qreal ratio = devicePixelRatioF();
    // The target size is in device pixels: the fitted logical size times the pixel ratio. On a 2x
    // screen, a 300×150 fit becomes a 600×300 pixmap.
    const QSize target = (fittedRect(image.size(), area).size() * ratio).toSize();
    // The image is rescaled only when the cache is empty or the target size changed, through a
    // resize or a change of pixel ratio. Moving the divider reuses the cached pixmap.
    if (cache.isNull() || cache.size() != target) {
        // Ignoring the aspect ratio here distorts nothing, because `target` already has the
        // image's proportions. An empty target leaves a null pixmap.
        cache = target.isEmpty() ? QPixmap()
                                 : QPixmap::fromImage(image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Giving the pixmap its pixel ratio makes `drawPixmap` draw it at its logical size.
        cache.setDevicePixelRatio(ratio);
    }
    return cache;
}

void CompareView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = compareArea();
    // An area with no room left draws nothing, not even the background.
    if (area.width() <= 0 || area.height() <= 0)
        return;

    QPainterPath areaShape;
    areaShape.addRoundedRect(QRectF(area), kCornerRadius, kCornerRadius);
    painter.fillPath(areaShape, colors::withOpacity(QColor(142, 142, 147), 0.1));
    painter.save();
    // Both images are clipped to the area's rounded shape until the matching restore after step 2.
    painter.setClipPath(areaShape);

    // 1. The input fills the area; without it the compress sheet says it could not be read.
    if (!m_input.isNull()) {
        const QRectF target = fittedRect(m_input.size(), area);
        QPainterPath shape;
        shape.addRoundedRect(target, kCornerRadius, kCornerRadius);
        painter.save();
        // IntersectClip combines the image's own rounded corners with the area clip.
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.drawPixmap(target.topLeft(), fitted(m_input, m_inputCache, area));
        painter.restore();
    } else if (m_showInputError) {
        painter.setPen(colors::red());
        painter.setFont(textStyles::body());
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, L("error_cannot_read_image"));
    }

    // 2. The output, only right of the divider.
    const qreal splitX = area.left() + m_position * area.width();
    if (!m_output.isNull()) {
        const QRectF target = fittedRect(m_output.size(), area);
        QPainterPath shape;
        shape.addRoundedRect(target, kCornerRadius, kCornerRadius);
        QPainterPath right;
        // The right part runs from the split to `area.right() + 1`, because QRect::right() is one
        // pixel short of left plus width.
        right.addRect(QRectF(splitX, area.top(), area.right() + 1 - splitX, area.height()));
        painter.save();
        // The output is clipped to its own fitted shape and to the right part, so the input shows
        // left of the divider. Both images are fitted to the same area, so images of different
        // proportions do not line up.
        painter.setClipPath(shape.intersected(right), Qt::IntersectClip);
        painter.drawPixmap(target.topLeft(), fitted(m_output, m_outputCache, area));
        painter.restore();
    }
    painter.restore();

    // 3. The size labels in the top corners.
    const QRect labelRow = area.adjusted(kLabelRowPadding, kLabelRowPadding, -kLabelRowPadding, -kLabelRowPadding);
    paintLabel(painter, labelRow, true, L("preview_before"), m_labels.beforeSize, m_labels.beforeFormat);
    // The "after" label appears only when an output size is known; the preview sheet sets it only
    // for completed entries.
    if (m_labels.afterSize)
        paintLabel(painter, labelRow, false, L("preview_after"), *m_labels.afterSize, m_labels.afterFormat);

    // 4. The divider: an accent line the height of the area and a round grip with arrows.
    const QColor accent = colors::accent();
    painter.setPen(Qt::NoPen);
    // A 4-pixel translucent dark strip lies under the 2-pixel accent line, both centred on the
    // split.
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRect(QRectF(splitX - 2, area.top(), 4, area.height()));
    painter.setBrush(accent);
    painter.drawRect(QRectF(splitX - 1, area.top(), 2, area.height()));
    const QPointF centre(handleCentre());
    paintShadowedCircle(painter, centre, kHandleDiameter / 2.0, accent);
    // The arrow icon is a square one line of a 14-point demibold font high, centred on the handle.
    const int arrows = QFontMetrics(textStyles::scaled(14, QFont::DemiBold)).height();
    SymbolIcons::icon(QStringLiteral("arrow.left.arrow.right"), Qt::white)
        .paint(&painter, QRect(int(centre.x()) - arrows / 2, int(centre.y()) - arrows / 2, arrows, arrows));
}

void CompareView::paintLabel(QPainter& painter, const QRect& row, bool leading, const QString& title,
                             const QString& size, const std::optional<QString>& format) const {
    const QFont titleFont = textStyles::headline();
    const QFont sizeFont = textStyles::caption();
    const QFont formatFont = textStyles::caption2();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics sizeMetrics(sizeFont);
    const QFontMetrics formatMetrics(formatFont);
    const int padding = 8;
    const int spacing = 4;
    // The box is as wide as its widest line, and as tall as its lines plus 4 pixels between each,
    // with 8 pixels of padding on every side.
    int width = std::max(titleMetrics.horizontalAdvance(title), sizeMetrics.horizontalAdvance(size));
    int height = titleMetrics.height() + spacing + sizeMetrics.height();
    if (format) {
        width = std::max(width, formatMetrics.horizontalAdvance(*format));
        height += spacing + formatMetrics.height();
    }
    // The leading box starts at the row's left edge. The trailing box ends at `row.right() + 1`,
    // the row's right edge.
    const QRect box(leading ? row.left() : row.right() + 1 - width - 2 * padding, row.top(), width + 2 * padding,
                    height + 2 * padding);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), 6, 6);
    painter.fillPath(shape, QColor(0, 0, 0, int(0.6 * 255)));

    const Qt::Alignment align = (leading ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    QRect line(box.left() + padding, box.top() + padding, width, titleMetrics.height());
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    painter.drawText(line, align, title);
    // Each line starts one pixel below the previous line's bottom, plus the spacing.
    line = QRect(line.left(), line.bottom() + 1 + spacing, width, sizeMetrics.height());
    painter.setPen(QColor(255, 255, 255, int(0.7 * 255)));
    painter.setFont(sizeFont);
    painter.drawText(line, align, size);
    if (format) {
        line = QRect(line.left(), line.bottom() + 1 + spacing, width, formatMetrics.height());
        painter.setFont(formatFont);
        painter.drawText(line, align, *format);
    }
}

void CompareView::mousePressEvent(QMouseEvent* event) {
    // A press starts tracking only on the handle or the line; any other press goes to the base
    // class.
    if (event->button() == Qt::LeftButton && onHandle(event->position().toPoint())) {
        m_pressed = true;
        m_dragging = false;
        m_pressPoint = event->position().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CompareView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!m_pressed) {
        setCursor(onHandle(point) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    // Until the pointer has moved `kDragThreshold` (Manhattan distance) from the press, the
    // divider stays put. Once dragging has begun, the threshold no longer applies.
    if (!m_dragging && (point - m_pressPoint).manhattanLength() < kDragThreshold)
        return;
    m_dragging = true;
    // The pointer's place in the area decides, not how far it moved: the divider follows the pointer.
    const QRect area = compareArea();
    // The width check guards the division. A pointer outside the area is clamped by
    // `setSliderPosition`.
    if (area.width() > 0)
        setSliderPosition(double(point.x() - area.left()) / double(area.width()));
}

void CompareView::mouseReleaseEvent(QMouseEvent* event) {
    // A release always ends the drag, even one that did not begin with a press on the handle.
    m_pressed = false;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace kv
