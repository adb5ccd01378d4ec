// SPDX-License-Identifier: MIT
#include "screens/frame/FailureReasonView.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Side in pixels of the failure symbol; preferredHeight subtracts it from the width too, so the
// layout and the height estimate change together.
constexpr int kSymbolSide = 32;
constexpr int kSymbolGap = 14;
// Space between the text and the button row, used as the column's spacing and added again in
// preferredHeight.
constexpr int kButtonGap = 16;

// One paragraph of the text in `font` and `colour`, with `gap` pixels below it.
void addParagraph(QTextCursor& cursor, bool first, const QString& text, const QFont& font, const QColor& colour,
                  int gap) {
    QTextBlockFormat block;
    block.setBottomMargin(gap);
    QTextCharFormat characters;
    characters.setFont(font);
    characters.setForeground(colour);
    // The first paragraph takes over the block an empty document already holds; inserting a block
    // here would leave an empty line above the name. The block's own character format is set so
    // that block takes the paragraph's font too.
    if (first) {
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(characters);
    } else {
        cursor.insertBlock(block, characters);
    }
    cursor.insertText(text, characters);
}

} // namespace

// The folder is the parent of the absolute path, in the platform's separators: "/home/a/b.png"
// gives "/home/a". The three texts are stored once, so the view keeps showing what the entry held
// when it opened.
FailureReasonView::FailureReasonView(const FileItem& file, QWidget* parent)
    : QWidget(parent), m_fileName(file.name),
      m_folder(QDir::toNativeSeparators(QFileInfo(file.path).absolutePath())),
      m_reason(file.status.errorMessage()) {
    setObjectName(QStringLiteral("failureReasonView"));
    setAccessibleName(L("failure_window_title"));

    auto* column = new QVBoxLayout(this);
    // preferredHeight reads these margins back through layout(), so changing them keeps the height
    // estimate in step.
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(kButtonGap);

    auto* body = new QHBoxLayout;
    body->setSpacing(kSymbolGap);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), colors::red())
                          .pixmap(QSize(kSymbolSide, kSymbolSide), devicePixelRatioF()));
    symbol->setFixedSize(kSymbolSide, kSymbolSide);
    body->addWidget(symbol, 0, Qt::AlignTop);

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("failureText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the style sheet both drop the editor's own background, so the text sits on
    // the window's background like a label while staying selectable.
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // With no document margin the first line starts level with the top of the symbol, and
    // preferredHeight measures the text alone.
    m_text->document()->setDocumentMargin(0);
    QTextCursor cursor(m_text->document());
    const QColor primary = palette().color(QPalette::WindowText);
    addParagraph(cursor, true, m_fileName, textStyles::headline(), primary, 2);
    addParagraph(cursor, false, m_folder, textStyles::caption(), colors::secondary(), 14);
    addParagraph(cursor, false, m_reason, textStyles::body(), primary, 0);
    m_text->setAccessibleName(L("failure_window_title"));
    m_text->setAccessibleDescription(m_reason);
    body->addWidget(m_text, 1);
    column->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(L("button_close"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    // Closes the top-level window that holds the view, not only this widget.
    connect(m_close, &QPushButton::clicked, this, [this] { window()->close(); });
}

// Lays a copy of the text out at the width left beside the symbol and adds the margins, gap and
// button. At width 460: 460 − 20 − 20 − 32 − 14 = 374 pixels of text; the total 20 + text + 16 +
// button + 16 is then held between 160 and 440.
int FailureReasonView::preferredHeight(int width) const {
    constexpr int kShortest = 160;
    constexpr int kTallest = 440;
    const QMargins margins = layout()->contentsMargins();
    const int textWidth = width - margins.left() - margins.right() - kSymbolSide - kSymbolGap;
    // A clone is measured so that wrapping at a trial width never disturbs the shown text; it has
    // no parent, hence the delete below.
    QTextDocument* document = m_text->document()->clone();
    document->setTextWidth(textWidth);
    const int textHeight = int(std::ceil(document->size().height()));
    delete document;
    const int height = margins.top() + textHeight + kButtonGap + m_close->sizeHint().height() + margins.bottom();
    return std::clamp(height, kShortest, kTallest);
}

void FailureReasonView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show the application itself asks for moves the keyboard to the button.
    if (event->spontaneous())
        return; // the window shown again by the desktop: the keyboard stays where the person left it
    // The keyboard starts on the button, so that Return or Space closes what was opened with Return or Space.
    m_close->setFocus(Qt::OtherFocusReason);
}

} // namespace kv
