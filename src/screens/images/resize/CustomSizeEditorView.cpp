// SPDX-License-Identifier: MIT
#include "screens/images/resize/CustomSizeEditorView.h"

#include "engine/resize/ResizeGeometry.h"
#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "workflows/ImageResizeViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kv {
namespace {

// Builds the small grey, word-wrapped captions between the fields; the label is parented to the
// dialog, which owns and deletes it.
QLabel* captionText(const char* key, QWidget* parent) {
    auto* label = new QLabel(L(key), parent);
    label->setFont(textStyles::caption());
    label->setWordWrap(true);
    colors::setTextColour(label, colors::secondary());
    return label;
}

// Each field starts empty with only a localized placeholder, so sizeFor sees empty text for every
// field until the user types.
QLineEdit* field(const QString& objectName, const char* placeholderKey, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(L(placeholderKey));
    return edit;
}

} // namespace

// Accepts an optional sign and digits after trimming: " 12 " gives 12, "+7" gives 7 and "-3" gives
// -3 (sizeFor then treats -3 as not positive), while "1.5", "1e3" and "12px" give nothing.
std::optional<std::int64_t> CustomSizeEditorView::wholeNumber(const QString& text) {
    // \A and \z anchor the pattern to the whole text, so digits followed by anything else fail;
    // the expression is static, so it is built only once.
    static const QRegularExpression digits(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // A digit run too long for 64 bits, such as twenty nines, passes the pattern but fails here,
    // so it reads as no number rather than a wrapped value.
    if (!ok)
        return std::nullopt;
    return std::int64_t(value);
}

// Parses in the C locale, so "1.5" reads as 1.5 whatever the user's locale and "1,5" fails;
// rejecting group separators makes "1,000" fail instead of reading as 1000.
std::optional<double> CustomSizeEditorView::decimalNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The entry counts only with a non-empty name and one of these: two positive sides, one positive
// side with the other left blank, or a positive scale. For example, width "640" with height ""
// gives a width-only size, while width "640" with height "abc" needs a scale to pass.
std::optional<ImageSize> CustomSizeEditorView::sizeFor(const Entry& entry) {
    if (entry.name.isEmpty())
        return std::nullopt;
    const std::optional<std::int64_t> width = wholeNumber(entry.width);
    const std::optional<std::int64_t> height = wholeNumber(entry.height);
    const std::optional<double> scale = decimalNumber(entry.scale);
    // Emptiness is tested on the raw text, so a side typed as "0" or "-5" is neither positive nor
    // blank, and it blocks the one-side case.
    const bool widthEmpty = entry.width.trimmed().isEmpty();
    const bool heightEmpty = entry.height.trimmed().isEmpty();
    const bool positiveWidth = width && *width > 0;
    const bool positiveHeight = height && *height > 0;
    const bool usable = (positiveWidth && positiveHeight) || (positiveWidth && heightEmpty) ||
                        (positiveHeight && widthEmpty) || (scale && *scale > 0.0);
    if (!usable)
        return std::nullopt;
    // Only positive sides are copied, and the scale is copied whenever it parsed; the model's
    // check below decides whether that combination holds.
    ImageSize size;
    size.name = entry.name.trimmed();
    if (positiveWidth)
        size.width = width;
    if (positiveHeight)
        size.height = height;
    size.scale = scale;
    // The button never promises a size that the model would then refuse without a word, nor a nameless one.
    if (size.name.isEmpty() || !ImageResizeViewModel::isUsableCustomSize(size))
        return std::nullopt;
    return size;
}

// Returns empty as soon as sizeFor gives a size. Otherwise it checks in a fixed order (missing
// name, unsafe name, nothing given, width, height) and reports only the first field that fails.
// For example, width "0" with scale "2" names the width and its bound.
QString CustomSizeEditorView::problem(const Entry& entry) {
    if (sizeFor(entry))
        return {};
    const QString name = entry.name.trimmed();
    if (name.isEmpty())
        return L("resize_custom_size_problem_name");
    // A name that isSafePathComponent rejects gets its own message, separate from a missing one.
    if (!isSafePathComponent(name))
        return L("resize_custom_size_problem_name_unsafe");
    const bool widthGiven = !entry.width.trimmed().isEmpty();
    const bool heightGiven = !entry.height.trimmed().isEmpty();
    const bool scaleGiven = !entry.scale.trimmed().isEmpty();
    if (!widthGiven && !heightGiven && !scaleGiven)
        return L("resize_custom_size_problem_missing");
    // Requires 1 to maxOutputSide, which is stricter than the plain "> 0" in sizeFor, so a side
    // that is too large is named here even though sizeFor only learned of it through the model's
    // refusal.
    const auto sideOk = [](const QString& text) {
        const std::optional<std::int64_t> side = wholeNumber(text);
        return side && *side >= 1 && *side <= maxOutputSide;
    };
    if (widthGiven && !sideOk(entry.width))
        return L("resize_custom_size_problem_width").arg(maxOutputSide);
    if (heightGiven && !sideOk(entry.height))
        return L("resize_custom_size_problem_height").arg(maxOutputSide);
    // Reached when both sides, where given, are in range but the model still refuses, so the scale
    // is the field left to blame.
    return L("resize_custom_size_problem_scale").arg(maxSizeScale);
}

// The fixed-size constraint makes the dialog follow its content's height, so it grows and shrinks
// as the problem label appears and disappears.
CustomSizeEditorView::CustomSizeEditorView(ImageResizeViewModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("customSizeEditor"));
    setWindowTitle(L("resize_add_custom_size"));
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(20);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(L("resize_add_custom_size"), this);
    title->setFont(textStyles::headline());
    stack->addWidget(title);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(12);
    m_name = field(QStringLiteral("nameField"), "resize_custom_size_name_placeholder", this);
    // kWidth minus the 20-pixel margins on either side, so the name field spans the full inner
    // width.
    m_name->setMinimumWidth(kWidth - 40);
    fields->addWidget(m_name);
    auto* sides = new QHBoxLayout;
    m_width = field(QStringLiteral("widthField"), "resize_custom_size_width_placeholder", this);
    m_width->setFixedWidth(100);
    m_height = field(QStringLiteral("heightField"), "resize_custom_size_height_placeholder", this);
    m_height->setFixedWidth(100);
    sides->addWidget(m_width);
    sides->addWidget(new QLabel(QStringLiteral("×"), this));
    sides->addWidget(m_height);
    sides->addStretch(1);
    fields->addLayout(sides);
    fields->addWidget(captionText("resize_custom_size_width_height_hint", this));
    fields->addWidget(captionText("resize_custom_size_or", this));
    m_scale = field(QStringLiteral("scaleField"), "resize_custom_size_scale_placeholder", this);
    m_scale->setFixedWidth(100);
    fields->addWidget(m_scale);
    stack->addLayout(fields);

    // Says which field keeps the add button disabled, and what it takes.
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problemText"));
    m_problem->setFont(textStyles::caption());
    m_problem->setWordWrap(true);
    colors::setTextColour(m_problem, colors::orange());
    stack->addWidget(m_problem);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(L("button_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Neither button is auto-default, so Return in a field reaches only the returnPressed
    // connection below and does not also press a button.
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton(L("resize_add_size"), this);
    m_add->setObjectName(QStringLiteral("addSizeButton"));
    m_add->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    stack->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &CustomSizeEditorView::addSize);
    for (QLineEdit* edit : {m_name, m_width, m_height, m_scale}) {
        connect(edit, &QLineEdit::textChanged, this, &CustomSizeEditorView::updateAddButton);
        // Return in any field adds the size when it is valid, as the add button would.
        connect(edit, &QLineEdit::returnPressed, this, &CustomSizeEditorView::addSize);
    }
    // The first call disables the button and shows the missing-name message before any typing,
    // because textChanged does not fire for the initial empty text.
    updateAddButton();
}

// A snapshot of the raw, untrimmed text; sizeFor and problem do their own trimming.
CustomSizeEditorView::Entry CustomSizeEditorView::entry() const {
    return {m_name->text(), m_width->text(), m_height->text(), m_scale->text()};
}

// One problem string drives four things: the button's enabled state, its tooltip, the label's text
// and the label's visibility. The label is hidden when the string is empty, so no blank line is
// left.
void CustomSizeEditorView::updateAddButton() {
    const QString why = problem(entry());
    m_add->setEnabled(why.isEmpty());
    m_add->setToolTip(why);
    m_problem->setText(why);
    m_problem->setVisible(!why.isEmpty());
}

// Recomputes the size instead of relying on the button's state, because Return in a field calls
// this even while the button is disabled.
void CustomSizeEditorView::addSize() {
    const std::optional<ImageSize> size = sizeFor(entry());
    if (!size)
        return;
    // The sheet closes only when the model takes the size; on refusal it stays open with the entry
    // intact.
    if (m_model.addCustomSize(*size))
        accept();
}

} // namespace kv
