// SPDX-License-Identifier: MIT
#include "widgets/NumericStepperField.h"

#include "platform/TypedNumber.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <charconv>
#include <limits>

namespace kv {
namespace {

// Steps on the arrow keys while the field has the focus, like the stepper beside it.
class StepKeys : public QObject {
public:
    // Parented to the line edit it filters (see the constructor), so it is deleted along with that
    // edit; m_field is the stepper field whose stepBy it calls.
    StepKeys(NumericStepperField* field, QObject* parent) : QObject(parent), m_field(field) {}

protected:
    // Up and Down presses are consumed here (true), so QLineEdit never receives them; every other
    // event, Up and Down releases included, goes on to the edit unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                m_field->stepBy(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    NumericStepperField* m_field;
};

} // namespace

// Builds an ASCII copy, refusing any character other than a digit or a sign in first place, then
// hands the digits to std::from_chars. For example, "+12" gives 12; "1,000", "+-5", "+" and "-"
// give nothing.
std::optional<std::int64_t> NumericStepperField::parseWholeNumber(const QString& text) {
    QByteArray ascii;
    ascii.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == u'+' || c == u'-');
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    // std::from_chars takes a leading '-' but not a leading '+', so a plus sign is stepped over
    // here.
    if (begin != end && *begin == '+')
        ++begin;
    // An empty text and a lone sign hold no digits at all.
    if (begin == end || (*begin == '-' && begin + 1 == end))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    // A value beyond 64 bits, such as 9223372036854775808, comes back as result_out_of_range and
    // is refused, not clamped.
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

// Builds the widgets only. No binding is set yet, so nothing here may read the caller's value; the
// public constructors set one binding and then call refresh. A reversed range such as {10, 1} is
// stored as {1, 10}.
NumericStepperField::NumericStepperField(const QString& label, Range range, TextFieldWidth width, QWidget* parent)
    : QWidget(parent), m_range(range) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (m_range.upper < m_range.lower)
        std::swap(m_range.lower, m_range.upper);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("fieldLabel"));
        caption->setTextFormat(Qt::PlainText);
        QFont font = textStyles::caption();
        font.setWeight(QFont::Medium);
        caption->setFont(font);
        column->addWidget(caption);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    // The filter is parented to the line edit, not to this widget.
    m_field->installEventFilter(new StepKeys(this, m_field));
    if (width.points) {
        m_field->setFixedWidth(qRound(*width.points));
        m_field->setAlignment(Qt::AlignCenter);
        row->addWidget(m_field);
        row->addStretch(1);
    } else {
        row->addWidget(m_field, 1);
    }
    m_stepper = new StepperControl(this);
    // Index 1 puts the stepper right after the text field in both layouts, ahead of the stretch in
    // the fixed-width one.
    row->insertWidget(1, m_stepper);
    column->addLayout(row);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("fieldProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setFont(textStyles::caption());
    m_problem->setWordWrap(true);
    colors::setTextColour(m_problem, colors::red());
    m_problem->hide();
    column->addWidget(m_problem);

    // textEdited comes only from user edits, not from setText, so showValue writing the field does
    // not feed back into writeTyped.
    connect(m_field, &QLineEdit::textEdited, this, &NumericStepperField::writeTyped);
    // Text put there some other way (an input method, say) reaches the caller when the edit ends.
    connect(m_field, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Return or when the focus leaves. A text that already stands for
        // the caller's value is not written again.
        if (!showsCallersValue())
            writeTyped(m_field->text());
    });
    connect(m_stepper, &StepperControl::stepped, this, &NumericStepperField::stepBy);
}

NumericStepperField::NumericStepperField(const QString& label, NumberBinding value, Range range,
                                         TextFieldWidth width, QWidget* parent)
    : NumericStepperField(label, range, width, parent) {
    // refresh then fills the still-empty field with the caller's value, unless the empty text
    // already stands for it.
    m_number = std::move(value);
    refresh();
}

NumericStepperField::NumericStepperField(const QString& label, TextBinding text, Range range, TextFieldWidth width,
                                         std::int64_t fallbackValue, QWidget* parent)
    : NumericStepperField(label, range, width, parent) {
    m_text = std::move(text);
    m_fallback = fallbackValue;
    refresh();
}

std::int64_t NumericStepperField::notANumberValue() const {
    // Range {1, 100} gives 0. When lower is the smallest int64, which has nothing below it, the
    // value just above upper is used instead: {INT64_MIN, 5} gives 6.
    return m_range.lower > std::numeric_limits<std::int64_t>::min() ? m_range.lower - 1 : m_range.upper + 1;
}

std::int64_t NumericStepperField::currentValue() const {
    if (m_number)
        return m_number->get();
    // Exactly one binding is set by each public constructor, so m_text is present whenever
    // m_number is not. Unreadable text counts as the lower bound.
    return readTypedWholeNumber(m_text->get()).value_or(m_range.lower);
}

void NumericStepperField::setCurrentValue(std::int64_t value) {
    if (m_number)
        m_number->set(value);
    else
        m_text->set(QString::number(value));
}

QString NumericStepperField::shownText() const {
    if (m_number) {
        const std::int64_t value = m_number->get();
        // The not-a-number value shows as an empty field. Any other value is formatted by the
        // locale, so 1000 may show as "1,000".
        return value == notANumberValue() ? QString() : QLocale().toString(static_cast<qlonglong>(value));
    }
    return m_text->get();
}

void NumericStepperField::writeTyped(const QString& typed) {
    // Every keystroke reaches the caller, so what depends on the number follows the typing and nothing is
    // lost when the next click lands elsewhere. The text stays as typed.
    if (m_number) {
        // With range {1, 100}, typing "abc" hands the caller 0. set is called only when the value
        // differs, so keystrokes that leave the number unchanged do not notify the caller.
        const std::int64_t value = readTypedWholeNumber(typed).value_or(notANumberValue());
        if (value != m_number->get())
            m_number->set(value);
    } else if (typed != m_text->get()) {
        m_text->set(typed);
    }
    updateStepper();
}

void NumericStepperField::stepBy(int delta) {
    // Typed text that has not yet reached the caller is written first, so the step starts from
    // what the field shows.
    if (!showsCallersValue())
        writeTyped(m_field->text());
    const std::int64_t current = currentValue();
    std::int64_t next = current;
    // With range {1, 10}: from 0 (no number) up gives 1, from 15 down gives 10, from 10 up stays
    // 10, and from 0 down gives 1.
    if (delta > 0)
        next = current >= m_range.upper ? m_range.upper : std::max(current + 1, m_range.lower);
    else if (delta < 0)
        next = current <= m_range.lower ? m_range.lower : std::min(current - 1, m_range.upper);
    if (next != current)
        setCurrentValue(next);
    // Always reformats the field, even when the value did not change, so a step replaces the typed
    // text with the shown form.
    showValue();
}

bool NumericStepperField::showsCallersValue() const {
    const QString text = m_field->text();
    if (m_text)
        return text == m_text->get();
    const std::int64_t value = m_number->get();
    // Readable text is compared by value, not by spelling. Unreadable text matches only while the
    // caller holds notANumberValue, for example an empty field with range {1, 100} while the
    // caller holds 0.
    if (const std::optional<std::int64_t> typed = readTypedWholeNumber(text))
        return *typed == value;
    return value == notANumberValue();
}

void NumericStepperField::refresh() {
    // A change the field itself caused while the user types leaves the typed text alone (a reformatted
    // number would move the caret and undo keystrokes).
    if (showsCallersValue()) {
        updateStepper();
        return;
    }
    showValue();
}

void NumericStepperField::setProblem(const QString& text) {
    if (m_problem->text() != text)
        m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

void NumericStepperField::showValue() {
    const QString text = shownText();
    if (m_field->text() != text)
        m_field->setText(text);
    // Cleared even when setText was skipped because the text was already the same.
    m_field->setModified(false);
    updateStepper();
}

void NumericStepperField::updateStepper() {
    const std::int64_t value = currentValue();
    // With range {1, 10}, a value of 0 leaves up enabled and down disabled, and 15 does the
    // reverse.
    m_stepper->setUpEnabled(value < m_range.upper);
    m_stepper->setDownEnabled(value > m_range.lower);
}

StepperControl::StepperControl(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The stepper never takes the keyboard; the arrow keys in the text field do its stepping.
    setFocusPolicy(Qt::NoFocus);
}

QSize StepperControl::sizeHint() const {
    // A font height of 14 gives a height of 24 and a width of max(16, 16), so the hint is 16 by
    // 24.
    const int height = QFontMetrics(font()).height() + 10;
    return {qMax(16, height * 2 / 3), qMax(22, height)};
}

void StepperControl::setUpEnabled(bool enabled) {
    if (m_upEnabled == enabled)
        return;
    m_upEnabled = enabled;
    update();
}

void StepperControl::setDownEnabled(bool enabled) {
    if (m_downEnabled == enabled)
        return;
    m_downEnabled = enabled;
    update();
}

void StepperControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it is drawn sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette& pal = palette();
    QPainterPath shape;
    shape.addRoundedRect(frame, 5, 5);
    painter.fillPath(shape, pal.color(QPalette::Button));
    // A press tints the top half for up (+1) or the bottom half for down (-1), clipped to the
    // rounded outline.
    if (m_pressed != 0) {
        QRectF half = frame;
        if (m_pressed > 0)
            half.setBottom(frame.center().y());
        else
            half.setTop(frame.center().y());
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(half, colors::withOpacity(pal.color(QPalette::ButtonText), 0.12));
        painter.restore();
    }
    painter.setPen(QPen(pal.color(QPalette::Mid), 1));
    painter.drawPath(shape);
    painter.drawLine(QPointF(frame.left() + 3, frame.center().y()), QPointF(frame.right() - 3, frame.center().y()));

    const QColor arrow = pal.color(QPalette::ButtonText);
    // A frame 15 wide gives a glyph of max(7, 9) = 9.
    const int glyph = qMax(7, int(frame.width()) - 6);
    const auto drawArrow = [&](const QString& symbol, bool enabled, qreal centreY) {
        const QRect box(int(frame.center().x()) - glyph / 2, int(centreY) - glyph / 2, glyph, glyph);
        SymbolIcons::icon(symbol, arrow).paint(&painter, box, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    };
    // An arrow is drawn greyed when its own half is disabled or when the whole control is.
    drawArrow(QStringLiteral("chevron.up"), m_upEnabled && isEnabled(), frame.top() + frame.height() / 4 + 0.5);
    drawArrow(QStringLiteral("chevron.down"), m_downEnabled && isEnabled(), frame.bottom() - frame.height() / 4);
}

void StepperControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The top half steps up (+1) and the bottom half steps down (-1).
    const int delta = event->position().y() < height() / 2.0 ? 1 : -1;
    // A press on a disabled half does nothing: no tint, no signal and no repeat.
    if ((delta > 0 && !m_upEnabled) || (delta < 0 && !m_downEnabled))
        return;
    m_pressed = delta;
    update();
    Q_EMIT stepped(delta);
    // The first repeat comes after 400 ms; timerEvent then restarts the timer at 60 ms for each
    // later step.
    m_repeatTimer = startTimer(400);
}

void StepperControl::mouseReleaseEvent(QMouseEvent*) {
    if (m_repeatTimer)
        killTimer(m_repeatTimer);
    m_repeatTimer = 0;
    m_pressed = 0;
    update();
}

void StepperControl::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_repeatTimer)
        return;
    // Faster once the button has been held for a moment.
    killTimer(m_repeatTimer);
    // Repeating stops once the held half becomes disabled. Holding up: stepped runs stepBy, which
    // ends in updateStepper; on reaching the upper bound that disables up, and the next tick ends
    // here.
    const bool allowed = (m_pressed > 0 && m_upEnabled) || (m_pressed < 0 && m_downEnabled);
    if (m_pressed == 0 || !allowed) {
        m_repeatTimer = 0;
        return;
    }
    Q_EMIT stepped(m_pressed);
    m_repeatTimer = startTimer(60);
}

} // namespace kv
