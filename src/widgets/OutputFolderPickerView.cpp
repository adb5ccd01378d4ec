// SPDX-License-Identifier: MIT
#include "widgets/OutputFolderPickerView.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/ElidedLabel.h"
#include "widgets/SymbolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Rendered at the label's device pixel ratio so the symbol stays sharp on high-density
    // screens.
    label->setPixmap(SymbolIcons::icon(symbol, colour).pixmap(QSize(size, size), label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QLabel* captionLabel(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(textStyles::caption());
    colors::setTextColour(label, colour);
    label->setWordWrap(true);
    return label;
}

// A symbol as tall as one line of caption text.
int captionSymbolSize() { return QFontMetrics(textStyles::caption()).height(); }

// The name shown for a folder: its last path component ("/" for the root).
QString folderName(const QString& path) {
    // cleanPath drops a trailing separator, so "/a/b/" names "b". For "/" the file name is empty
    // and the cleaned path itself is shown.
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

} // namespace

// Both the replace note and the folder row are built here; apply decides which one shows, and
// everything shown follows from m_fields alone.
OutputFolderPickerView::OutputFolderPickerView(Fields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* heading = new QLabel(L("config_output_folder_label"), this);
    QFont headingFont = textStyles::subheadline();
    headingFont.setWeight(QFont::Medium);
    heading->setFont(headingFont);
    column->addWidget(heading);

    // The note shown instead of the folder row when results replace their inputs.
    auto* note = new TintedBox(colors::withOpacity(colors::orange(), 0.1), 6, this);
    note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    note->setObjectName(QStringLiteral("replaceNote"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(8, 8, 8, 8);
    // Top-aligned, so the icon stays beside the first line when the note wraps.
    noteRow->addWidget(symbolLabel(QStringLiteral("info.circle.fill"), colors::orange(), captionSymbolSize(), note),
                       0, Qt::AlignTop);
    noteRow->addWidget(captionLabel(L("config_output_folder_replace_mode"), colors::secondary(), note), 1);
    m_replaceNote = note;
    column->addWidget(note);

    m_folderRow = new QWidget(this);
    m_folderRow->setObjectName(QStringLiteral("folderRow"));
    auto* row = new QHBoxLayout(m_folderRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // Created without a tint; apply sets it according to whether a folder is chosen.
    m_folderBox = new TintedBox(QColor(), 6, m_folderRow);
    m_folderBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* box = new QHBoxLayout(m_folderBox);
    box->setContentsMargins(8, 6, 8, 6);
    box->setSpacing(6);
    m_folderIcon = new QLabel(m_folderBox);
    box->addWidget(m_folderIcon);
    // Elided in the middle, so both ends of a long folder name stay visible.
    m_folderName = new ElidedLabel({}, Qt::ElideMiddle, m_folderBox);
    m_folderName->setObjectName(QStringLiteral("folderName"));
    m_folderName->setFont(textStyles::caption());
    box->addWidget(m_folderName, 1);
    // A long default path wraps after a path separator, never inside a folder's name.
    QString defaultText = L("config_output_folder_default");
    // "a/b" becomes "a/" followed by a zero-width space and "b", which gives the label a place to
    // break.
    defaultText.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    m_defaultText = captionLabel(defaultText, colors::secondary(), m_folderBox);
    m_defaultText->setObjectName(QStringLiteral("defaultFolderText"));
    box->addWidget(m_defaultText, 1);
    row->addWidget(m_folderBox, 1);

    m_chooseButton = new QPushButton(m_folderRow);
    m_chooseButton->setObjectName(QStringLiteral("chooseFolderButton"));
    const int bodySize = QFontMetrics(textStyles::body()).height();
    m_chooseButton->setIcon(SymbolIcons::icon(QStringLiteral("folder.badge.plus"), palette().color(QPalette::ButtonText)));
    m_chooseButton->setIconSize(QSize(bodySize, bodySize));
    connect(m_chooseButton, &QPushButton::clicked, this, [this] {
        // The callback is looked up when the button is clicked, so one replaced by setFields takes
        // effect at once, and an empty one is skipped.
        if (m_fields.onSelectFolder)
            m_fields.onSelectFolder();
    });
    row->addWidget(m_chooseButton);

    m_clearButton = new QToolButton(m_folderRow);
    m_clearButton->setObjectName(QStringLiteral("clearFolderButton"));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), colors::secondary()));
    m_clearButton->setIconSize(QSize(bodySize, bodySize));
    m_clearButton->setToolTip(L("config_output_folder_clear"));
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        if (m_fields.onClearFolder)
            m_fields.onClearFolder();
    });
    row->addWidget(m_clearButton);
    column->addWidget(m_folderRow);

    apply();
}

// Replaces every field at once and re-applies the whole view.
void OutputFolderPickerView::setFields(Fields fields) {
    m_fields = std::move(fields);
    apply();
}

void OutputFolderPickerView::apply() {
    // A missing replaceOriginal counts as false, so the folder row shows.
    const bool replaceMode = m_fields.replaceOriginal.value_or(false);
    m_replaceNote->setVisible(replaceMode);
    m_folderRow->setVisible(!replaceMode);

    const bool hasFolder = m_fields.outputFolder.has_value();
    const int iconSize = captionSymbolSize();
    // A chosen folder gets an accent tint and a filled icon at caption size. With no folder, the
    // tint is secondary and the outline icon is drawn at body-text size beside the default text.
    if (hasFolder) {
        m_folderBox->setTint(colors::withOpacity(colors::accent(), 0.1));
        m_folderIcon->setPixmap(SymbolIcons::icon(QStringLiteral("folder.fill"), colors::accent())
                                    .pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
        m_folderName->setText(folderName(*m_fields.outputFolder));
        // The full path is shown in the tooltip with the platform's separators, backslashes on
        // Windows.
        m_folderName->setToolTip(QDir::toNativeSeparators(*m_fields.outputFolder));
    } else {
        m_folderBox->setTint(colors::withOpacity(colors::secondary(), 0.1));
        const int defaultSize = QFontMetrics(textStyles::body()).height();
        m_folderIcon->setPixmap(SymbolIcons::icon(QStringLiteral("folder"), colors::secondary())
                                    .pixmap(QSize(defaultSize, defaultSize), devicePixelRatioF()));
        m_folderName->setText({});
    }
    m_folderName->setVisible(hasFolder);
    m_defaultText->setVisible(!hasFolder);

    // When disabled, the choose button is greyed out, but the clear button is hidden altogether.
    m_chooseButton->setEnabled(!m_fields.isDisabled);
    m_clearButton->setVisible(hasFolder && !m_fields.isDisabled);
}

} // namespace kv
