// SPDX-License-Identifier: MIT
#include "screens/files/rename/RenamePreviewSheet.h"

#include "platform/Localization.h"
#include "rename/BatchRenameViewModel.h"
#include "rename/NativePath.h"
#include "screens/files/rename/Fonts.h"
#include "screens/files/rename/RenameCells.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

using renameui::monospaced;

// A name in a full-width box on a lightly tinted background; a long name wraps inside it.
renameui::WrappedNameLabel* nameBox(const QString& text, const QFont& font, const QColor& textColour,
                                    const QColor& tint, QWidget* parent) {
    // The box keeps 12-pixel margins and fills its own background, so the Window colour set below
    // is painted behind the name; without autoFillBackground the tint would not show.
    auto* box = new renameui::WrappedNameLabel(text, parent);
    box->setFont(font);
    box->setContentsMargins(12, 12, 12, 12);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, textColour);
    // The tint is drawn at 10% opacity, so a red tint for a flagged name gives only a faint wash
    // while the text colour set above stays at full strength.
    palette.setColor(QPalette::Window, colors::withOpacity(tint, 0.1));
    box->setPalette(palette);
    return box;
}

// Looks the key up as it builds the label; callers wrap their keys in QT_TRID_NOOP, which only
// marks them for extraction.
QLabel* heading(const char* key, QWidget* parent) {
    auto* label = new QLabel(L(key), parent);
    label->setFont(textStyles::headline());
    return label;
}

} // namespace

RenamePreviewSheet::RenamePreviewSheet(const FileItem& file, const BatchRenameViewModel& model, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("renamePreviewSheet"));
    // Read once, before any child is added, and used for the current name and for a new name that
    // is not flagged.
    const QColor primary = palette().color(QPalette::WindowText);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);

    auto* current = new QVBoxLayout;
    current->setSpacing(8);
    current->addWidget(heading(QT_TRID_NOOP("rename_preview_original"), this));
    m_current = nameBox(shownName(file.name), monospaced(textStyles::body()), primary, colors::secondary(), this);
    m_current->setObjectName(QStringLiteral("currentName"));
    current->addWidget(m_current);
    // Why the last rename of this file failed: the keyboard reaches it here (Return on the row).
    if (file.status.kind() == ProcessingStatus::Kind::Failed && !file.status.errorMessage().isEmpty()) {
        m_failure = renameui::warningRow(QStringLiteral("failureReason"), file.status.errorMessage(), colors::red(),
                                         textStyles::caption(), this);
        current->addWidget(m_failure);
    }
    column->addLayout(current);

    auto* arrow = new QLabel(this);
    // The arrow is square, each side the line height of the title style.
    const int side = QFontMetrics(textStyles::title()).height();
    arrow->setPixmap(SymbolIcons::icon(QStringLiteral("arrow.down"), colors::accent()).pixmap(side, side));
    arrow->setAlignment(Qt::AlignHCenter);
    column->addWidget(arrow);

    auto* next = new QVBoxLayout;
    next->setSpacing(8);
    next->addWidget(heading(QT_TRID_NOOP("rename_preview_new"), this));
    // previewName gives no value when the model has no new name for this file; the else branch
    // then shows a dash in the secondary colour instead of a name.
    if (const std::optional<QString> name = model.previewName(file.id)) {
        const bool duplicate = model.duplicateNames().contains(*name);
        const QString problem = model.newNameProblem(file.id);
        // A name is flagged when it is in the model's duplicate set or newNameProblem returns a
        // non-empty reason; a flagged name is red in both text and tint, any other uses the
        // primary text on an accent tint. Both warnings can appear, the name problem above the
        // duplicate one.
        const bool flagged = duplicate || !problem.isEmpty();
        m_new = nameBox(shownName(*name), monospaced(textStyles::body()), flagged ? colors::red() : primary,
                        flagged ? colors::red() : colors::accent(), this);
        next->addWidget(m_new);
        if (!problem.isEmpty()) {
            m_nameProblem =
                renameui::warningRow(QStringLiteral("nameProblem"), problem, colors::red(), textStyles::caption(), this);
            next->addWidget(m_nameProblem);
        }
        if (duplicate) {
            m_warning = renameui::warningRow(QStringLiteral("duplicateWarning"), L("rename_duplicate_warning"),
                                             colors::red(), textStyles::caption(), this);
            next->addWidget(m_warning);
        }
    } else {
        m_new = nameBox(L("\u2014"), font(), colors::secondary(), colors::secondary(), this);
        next->addWidget(m_new);
    }
    // m_new is assigned in both branches, so naming it here covers the case with a new name and
    // the case without one.
    m_new->setObjectName(QStringLiteral("newName"));
    column->addLayout(next);
    column->addStretch(1);
}

} // namespace kv
