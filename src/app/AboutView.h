// SPDX-License-Identifier: MIT
#pragma once

#include <QVariant>
#include <QWidget>

namespace kv {

// The content of the About window: the application's symbol, name and version, what it is for, and a footer.
class AboutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    explicit AboutView(QWidget* parent = nullptr);

    // The name and version the build gave the application, or "Kestrovane" and "1.0" when it gave none.
    static QString appName();
    static QString appVersion();
    // A stored value when it is a non-empty text, else the fallback.
    static QString textOr(const QVariant& value, const QString& fallback);
};

} // namespace kv
