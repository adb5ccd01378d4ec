// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kv {

// One line of text that shortens itself to fit, keeping what the elide mode says (the middle loses first for
// file and folder names, so both the beginning and the end stay readable).
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The text as it is drawn at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
};

// A rounded rectangle filled with a tint, behind whatever layout it holds.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    explicit TintedBox(QColor tint, qreal cornerRadius, QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    qreal m_radius;
};

} // namespace kv
