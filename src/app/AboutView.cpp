// SPDX-License-Identifier: MIT
#include "app/AboutView.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

QLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary = false) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    if (secondary)
        colors::setTextColour(label, colors::secondary());
    return label;
}

} // namespace

// Gives the fallback when the value holds no string at all or holds an empty one; for example, a
// build that sets no version yields an empty string here, so the view shows "1.0".
QString AboutView::textOr(const QVariant& value, const QString& fallback) {
    if (value.typeId() != QMetaType::QString)
        return fallback;
    const QString text = value.toString();
    return text.isEmpty() ? fallback : text;
}

QString AboutView::appName() {
    return textOr(QCoreApplication::applicationName(), QStringLiteral("Kestrovane"));
}

QString AboutView::appVersion() {
    return textOr(QCoreApplication::applicationVersion(), QStringLiteral("1.0"));
}

// Top to bottom: the 64-point symbol, the bold name, the version line, the wrapped description, a
// stretch, then the footer; the stretch pushes the footer to the bottom of the fixed-size window
// however tall the description wraps.
AboutView::AboutView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aboutView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const int side = 64;
    // The pixmap is drawn at the widget's device pixel ratio, so a 64-point symbol stays sharp on
    // high-density screens.
    icon->setPixmap(SymbolIcons::icon(QStringLiteral("app.badge.fill"), colors::accent())
                        .pixmap(QSize(side, side), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto* name = centredLabel(appName(), textStyles::scaled(24, QFont::Bold), this);
    name->setObjectName(QStringLiteral("aboutName"));
    column->addWidget(name);

    // The localized label, one space, then the version, so with no version from the build it ends
    // in " 1.0".
    auto* version = centredLabel(L("about_version") + QLatin1Char(' ') + appVersion(), textStyles::scaled(14), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(version);

    auto* description = centredLabel(L("about_description"), textStyles::scaled(13), this, true);
    description->setObjectName(QStringLiteral("aboutDescription"));
    description->setWordWrap(true);
    // In the 480-point-wide view, the layout's 20-point margins and these 40-point ones leave
    // about 360 points for the wrapped lines.
    description->setContentsMargins(40, 0, 40, 0);
    column->addWidget(description);

    column->addStretch(1);

    auto* footer = centredLabel(L("about_copyright"), textStyles::scaled(11), this, true);
    footer->setObjectName(QStringLiteral("aboutFooter"));
    column->addWidget(footer);
}

} // namespace kv
