// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace kv {

// The before-and-after area: the input image and the output image fitted into the same area, the output
// showing only right of a vertical divider the user drags, and a label with each file's size in the top
// corners. The divider's place is a fraction of the area's width, always between 0 and 1, so it keeps its
// place when the window is resized.
class CompareView : public QWidget {
    Q_OBJECT
public:
    struct Labels {
        QString beforeSize;
        std::optional<QString> afterSize;      // no after label without it
        std::optional<QString> beforeFormat;   // a third line, as given
        std::optional<QString> afterFormat;
    };

    // Points the pointer must travel before a press on the divider becomes a drag.
    static constexpr int kDragThreshold = 10;
    static constexpr int kHandleDiameter = 40;

    CompareView(Labels labels, bool showInputError, QWidget* parent = nullptr);

    void setInputImage(const QImage& image);
    void setOutputImage(const QImage& image);
    bool hasInputImage() const { return !m_input.isNull(); }
    bool hasOutputImage() const { return !m_output.isNull(); }
    const Labels& labels() const { return m_labels; }
    bool showsInputError() const { return m_showInputError && m_input.isNull(); }

    double sliderPosition() const { return m_position; }
    // Held between 0 and 1.
    void setSliderPosition(double position);
    // The area the images are fitted into, in widget coordinates.
    QRect compareArea() const;
    // The grip's centre, in widget coordinates: on the divider, but held inside the area so the whole grip
    // shows also with the divider at either edge.
    QPoint handleCentre() const;
    // Where the divider line is drawn, in widget coordinates.
    int dividerX() const;

    QSize sizeHint() const override { return {760, 540}; }
    QSize minimumSizeHint() const override { return {200, 150}; }

Q_SIGNALS:
    void sliderPositionChanged(double position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Left and Right move the divider a twentieth of the width, Home and End to the edges.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool onHandle(const QPoint& point) const;
    // The image fitted into the area at the device's pixel density, made again only when the area changes.
    const QPixmap& fitted(const QImage& image, QPixmap& cache, const QRect& area) const;
    void paintLabel(QPainter& painter, const QRect& area, bool leading, const QString& title, const QString& size,
                    const std::optional<QString>& format) const;

    Labels m_labels;
    bool m_showInputError;
    QImage m_input;
    QImage m_output;
    mutable QPixmap m_inputCache;
    mutable QPixmap m_outputCache;
    double m_position = 0.5;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPoint;
};

} // namespace kv
