// SPDX-License-Identifier: MIT
#include "app/PlaceholderScreen.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/ScreenHeader.h"
#include "widgets/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

// A header with the tool's title, then a centred column: the tinted symbol, the tool's name, its
// subtitle and the placeholder note.
PlaceholderScreen::PlaceholderScreen(SidebarItem item, QWidget* parent) : QWidget(parent), m_item(item) {
    setObjectName(QStringLiteral("placeholderScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScreenHeader(title(item), this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(40, 40, 40, 40);
    body->setSpacing(10);
    // The stretches of 3 above and 4 below split spare height 3 to 4, so the column sits a little
    // above the middle: with 700 points to spare, 300 go above and 400 below.
    body->addStretch(3);

    auto* icon = new QLabel(this);
    const int side = 72;
    // The symbol takes the tool's own colour at 85% opacity and is drawn at the device pixel
    // ratio, so the 72-point image stays sharp.
    icon->setPixmap(SymbolIcons::icon(symbolName(item), colors::withOpacity(colour(item), 0.85))
                        .pixmap(QSize(side, side), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    body->addWidget(icon);
    body->addSpacing(6);

    auto* name = new QLabel(title(item), this);
    name->setFont(textStyles::scaled(20, QFont::DemiBold));
    name->setAlignment(Qt::AlignCenter);
    body->addWidget(name);

    auto* purpose = new QLabel(subtitle(item), this);
    purpose->setFont(textStyles::body());
    purpose->setAlignment(Qt::AlignCenter);
    purpose->setWordWrap(true);
    colors::setTextColour(purpose, colors::secondary());
    body->addWidget(purpose);

    auto* note = new QLabel(L("placeholder_screen_message"), this);
    note->setObjectName(QStringLiteral("placeholderMessage"));
    note->setFont(textStyles::caption());
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    colors::setTextColour(note, colors::secondary());
    body->addWidget(note);
    body->addStretch(4);
    // The stretch factor of 1 gives the body all the height below the header.
    column->addLayout(body, 1);
}

} // namespace kv
