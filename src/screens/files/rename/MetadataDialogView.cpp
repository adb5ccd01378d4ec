// SPDX-License-Identifier: MIT
#include "screens/files/rename/MetadataDialogView.h"

#include "platform/Localization.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/files/rename/RenameSettingsPanelView.h"
#include "screens/files/rename/Fonts.h"
#include "widgets/Appearance.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kMargin = 16;
// Each token is at least this wide, so the descriptions of short tokens in a group start in one
// common column.
constexpr int kTokenMinWidth = 140;

using renameui::monospaced;

// Plain text, so braces and anything else in a placeholder or description are shown as typed and
// never read as markup; wrapping is on by default and callers turn it off where a label must stay
// whole.
QLabel* text(const QString& content, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The tint fills the label's background at a tenth of its strength; without auto-fill the Window
// colour set here would never be painted.
QLabel* tinted(QLabel* label, const QColor& tint, QMargins padding) {
    label->setContentsMargins(padding);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colors::withOpacity(tint, 0.1));
    label->setPalette(palette);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A heading, then one row per member in the given order: the token on the left at its own width,
// the description taking all the remaining width and wrapping under it.
QWidget* group(const char* headingKey, const QList<BatchRenameViewModel::PlaceholderInfo>& members, QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(kMargin, 0, kMargin, 0);
    column->setSpacing(12);
    column->addWidget(text(L(headingKey), textStyles::headline(), section));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (const auto& member : members) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->setContentsMargins(0, 4, 0, 4);
        QFont tokenFont = monospaced(textStyles::body());
        tokenFont.setWeight(QFont::Medium);
        QLabel* token = tinted(text(member.placeholder, tokenFont, section), colors::accent(), {8, 4, 8, 4});
        // A token must stay on one line, so the wrapping text() switched on is turned off again.
        token->setWordWrap(false);
        token->setMinimumWidth(kTokenMinWidth);
        // Each token can be found by its object name, the placeholder appended to the "token:"
        // prefix.
        token->setObjectName(QStringLiteral("token:") + member.placeholder);
        row->addWidget(token, 0, Qt::AlignTop);
        row->addWidget(text(member.description, textStyles::body(), section), 1, Qt::AlignTop);
        rows->addLayout(row);
    }
    column->addLayout(rows);
    return section;
}

} // namespace

MetadataDialogView::MetadataDialogView(const BatchRenameViewModel& model, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("placeholderHelp"));
    // The content follows the viewport's width, so descriptions wrap instead of scrolling
    // sideways; the scroll bar that is always present keeps that width the same whether or not the
    // content needs scrolling.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Membership goes by exact placeholder text; any placeholder in neither set, including one
    // added to the model later, lands in the other group.
    static const QSet<QString> image = {QStringLiteral("{width}"), QStringLiteral("{height}"),
                                        QStringLiteral("{dimensions}"), QStringLiteral("{orientation}"),
                                        QStringLiteral("{orientation_short}")};
    static const QSet<QString> fileInfo = {QStringLiteral("{creation_date}"), QStringLiteral("{modification_date}"),
                                           QStringLiteral("{file_size}")};
    QList<BatchRenameViewModel::PlaceholderInfo> imageGroup, fileInfoGroup, otherGroup;
    // The argument passed depends on whether the settings panel offers image placeholders for this
    // model; when it does not, the image group can come out empty and is then left out below.
    const auto all = BatchRenameViewModel::availablePlaceholders(
        RenameSettingsPanelView::offersImagePlaceholders(model) ? 0 : 2);
    // Each entry joins exactly one group and keeps the model's order, and the token lists record
    // exactly what the groups show.
    for (const auto& entry : all) {
        if (image.contains(entry.placeholder)) {
            imageGroup.append(entry);
            m_image.append(entry.placeholder);
        } else if (fileInfo.contains(entry.placeholder)) {
            fileInfoGroup.append(entry);
            m_fileInfo.append(entry.placeholder);
        } else {
            otherGroup.append(entry);
            m_other.append(entry.placeholder);
        }
    }

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, kMargin, 0, kMargin);
    column->setSpacing(24);

    auto* header = new QWidget(content);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(kMargin, 0, kMargin, 0);
    headerColumn->setSpacing(8);
    QFont title = textStyles::title();
    title.setWeight(QFont::DemiBold);
    headerColumn->addWidget(text(L("rename_template_placeholder_list"), title, header));
    QLabel* hint = text(L("rename_template_autocomplete_hint"), textStyles::subheadline(), header);
    colors::setTextColour(hint, colors::secondary());
    headerColumn->addWidget(hint);
    column->addWidget(header);

    // An empty group is left out together with the divider that would follow it.
    if (!imageGroup.isEmpty()) {
        column->addWidget(group(QT_TRID_NOOP("rename_template_image_placeholders"), imageGroup, content));
        column->addWidget(divider(content));
    }
    if (!fileInfoGroup.isEmpty()) {
        column->addWidget(group(QT_TRID_NOOP("rename_template_metadata_placeholders"), fileInfoGroup, content));
        column->addWidget(divider(content));
    }
    column->addWidget(divider(content));
    // The other group is added even with no members, in which case only its heading shows.
    column->addWidget(group(QT_TRID_NOOP("rename_template_other_placeholders"), otherGroup, content));
    column->addWidget(divider(content));

    auto* examples = new QWidget(content);
    auto* exampleColumn = new QVBoxLayout(examples);
    exampleColumn->setContentsMargins(kMargin, 0, kMargin, 0);
    exampleColumn->setSpacing(12);
    exampleColumn->addWidget(text(L("rename_template_examples_title"), textStyles::headline(), examples));
    // The templates are shown literally, the same in every language; only their descriptions are
    // looked up by key.
    const struct {
        const char* templateText;
        const char* descriptionKey;
    } exampleRows[] = {
        {"IMG_{dimensions}_{creation_date}_{index}", QT_TRID_NOOP("rename_template_example_dimensions_date_index")},
        {"{original_name}_{width}x{height}", QT_TRID_NOOP("rename_template_example_name_dimensions")},
        {"Photo_{date}_{index}", QT_TRID_NOOP("rename_template_example_date_index")},
    };
    for (const auto& example : exampleRows) {
        auto* row = new QVBoxLayout;
        row->setSpacing(6);
        // The template strings are plain ASCII, so reading them as Latin-1 gives the same text.
        row->addWidget(tinted(text(QString::fromLatin1(example.templateText), monospaced(textStyles::body()), examples),
                              colors::secondary(), {12, 8, 12, 8}));
        QLabel* description = text(L(example.descriptionKey), textStyles::caption(), examples);
        description->setContentsMargins(4, 0, 0, 0);
        colors::setTextColour(description, colors::secondary());
        row->addWidget(description);
        exampleColumn->addLayout(row);
    }
    column->addWidget(examples);
    // Takes up any extra height, so the sections stay packed at the top when the window is taller
    // than they are.
    column->addStretch(1);
    // Handed over last, once the whole column is built, so the scroll area sizes itself to the
    // finished content.
    setWidget(content);
}

} // namespace kv
