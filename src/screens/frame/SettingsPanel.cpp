// SPDX-License-Identifier: MIT
#include "screens/frame/SettingsPanel.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/ControlInput.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FocusFrames.h"
#include "widgets/SymbolIcons.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Builds the settings column and its controls. SettingsPanelFrame puts a padded vertical layout
// inside a resizable scroll area; the header and a divider come first, then parts, dividers, a
// stretch and the footer in the order callers add them. The size hints keep the fixed width and,
// when the panel sits inside another scroll area, ask for the content's whole minimum height,
// refreshed whenever the content's layout changes. SwitchButton paints its own track, knob and
// focus ring. QualityBlock and ToggleBlock pair a control with its labels and pass user changes to
// a callback, with an m_updating flag so that values set from code are not reported back.
constexpr int kPartSpacing = 20;
constexpr int kPadding = 20;
// Room between a switch's track and the edge of the control: a 2-pixel focus ring and a 1-pixel gap.
constexpr int kSwitchRingRoom = 3;

// Labels stay on one line unless `wrap` is asked for.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, bool wrap = false) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

QFont medium(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}

// A hairline across the panel between its parts.
class Divider final : public QWidget {
public:
    // One pixel high and expanding sideways, so it spans the column's full width.
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("panelDivider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A faint share of the text colour, so the line follows the palette in use.
        painter.fillRect(rect(), colors::withOpacity(palette().color(QPalette::WindowText), 0.12));
    }
};

} // namespace

SettingsPanelFrame::SettingsPanelFrame(int width, QWidget* parent)
    : QWidget(parent), m_width(width) {
    installControlInput();
    setObjectName(QStringLiteral("settingsPanel"));
    setFixedWidth(width);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column fills the height it is given (so the footer sits at the bottom) and scrolls when it
    // needs more.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setBackgroundRole(QPalette::Base);
    // A click inside the panel must not hand the keyboard to the scroll area: focus stays where it was (a
    // text field whose suggestion was just clicked keeps typing). Tab still scrolls the focused control into
    // view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setBackgroundRole(QPalette::Base);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column->setSpacing(kPartSpacing);

    auto* header = new QWidget(m_content);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    const QFont headline = textStyles::headline();
    const int side = QFontMetrics(headline).height();
    auto* symbol = new QLabel(header);
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("slider.horizontal.3"), palette().color(QPalette::WindowText))
                          .pixmap(QSize(side, side), devicePixelRatioF()));
    row->addWidget(symbol);
    row->addWidget(textLabel(L("settings_title"), headline, header));
    row->addStretch(1);
    m_column->addWidget(header);
    addDivider();
    m_scroll->setWidget(m_content);
    // Routes the content's layout requests to eventFilter so the panel's size hints keep up with
    // parts that show or hide.
    m_content->installEventFilter(this);
}

bool SettingsPanelFrame::isInsideScrollArea() const {
    // Walks every ancestor, not only the parent, since a widget inside a scroll area sits under
    // its viewport and content widget rather than under the QScrollArea itself.
    for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const QScrollArea*>(ancestor))
            return true;
    }
    return false;
}

QSize SettingsPanelFrame::minimumSizeHint() const {
    if (isInsideScrollArea())
        return {m_width, m_content->minimumSizeHint().height()};
    return QWidget::minimumSizeHint();
}

bool SettingsPanelFrame::eventFilter(QObject* watched, QEvent* event) {
    // A part shown or hidden changes the height the panel asks for.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void SettingsPanelFrame::addPart(QWidget* part) {
    // Reparenting into the content widget makes the part scroll with the column; parts land after
    // whatever was added before, dividers included.
    part->setParent(m_content);
    m_column->addWidget(part);
}

QWidget* SettingsPanelFrame::addDivider() {
    auto* divider = new Divider(m_content);
    m_column->addWidget(divider);
    return divider;
}

void SettingsPanelFrame::addStretch() { m_column->addStretch(1); }

void SettingsPanelFrame::addFormatsFooter(const char* formatsKey) {
    addDivider();
    auto* footer = new QWidget(m_content);
    footer->setObjectName(QStringLiteral("formatsFooter"));
    auto* stack = new QVBoxLayout(footer);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* heading = textLabel(L("empty_state_support_label"), medium(textStyles::caption()), footer);
    colors::setTextColour(heading, colors::secondary());
    auto* list = textLabel(L(formatsKey), textStyles::caption(), footer, true);
    list->setObjectName(QStringLiteral("supportedFormats"));
    colors::setTextColour(list, colors::secondary());
    stack->addWidget(heading);
    stack->addWidget(list);
    m_column->addWidget(footer);
}

// Width is always the fixed width; only the height comes from the layout.
QSize SettingsPanelFrame::sizeHint() const { return {m_width, QWidget::sizeHint().height()}; }

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The track, 38 x 22, with room around it for the focus ring.
QSize SwitchButton::sizeHint() const { return {38 + 2 * kSwitchRingRoom, 22 + 2 * kSwitchRingRoom}; }

void SwitchButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SwitchButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset by the ring room on every side: the 44 x 28 hint leaves a 38 x 22 track
    // with corner radius 11.
    const QRectF track = QRectF(rect()).adjusted(kSwitchRingRoom, kSwitchRingRoom, -kSwitchRingRoom, -kSwitchRingRoom);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? colors::accent() : colors::withOpacity(palette().color(QPalette::WindowText), 0.18);
    // Disabled wins over hover, so a disabled switch keeps its faded fill under the pointer.
    if (!isEnabled())
        fill = colors::withOpacity(fill, 0.45);
    else if (m_hovered)
        fill = isChecked() ? fill.lighter(110) : colors::withOpacity(palette().color(QPalette::WindowText), 0.26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // On a 22-pixel track the knob is 18 pixels, inset 2 pixels, and sits at the right end when
    // checked, the left end otherwise.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    painter.setBrush(colors::withOpacity(Qt::black, 0.18));
    // The shadow is the same circle nudged 0.8 pixels down, drawn before the white knob.
    painter.drawEllipse(knobRect.translated(0, 0.8));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    // Around the track with a gap, so that it stands out from an "on" track filled with the same colour.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors::accent(), 2));
        // Inset 1 pixel so that the 2-pixel pen stays inside the widget and leaves a 1-pixel gap
        // before the track.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

QualityBlock::QualityBlock(const char* labelKey, std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent), m_onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("qualityBlock"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(textLabel(L(labelKey), medium(textStyles::subheadline()), this));
    top->addStretch(1);
    auto* pill = new TintedBox(colors::withOpacity(colors::accent(), 0.1), 6, this);
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(8, 4, 8, 4);
    QFont valueFont = textStyles::subheadline();
    valueFont.setWeight(QFont::DemiBold);
    valueFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    m_value = textLabel(QString(), valueFont, pill);
    m_value->setObjectName(QStringLiteral("qualityValue"));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for "100%" so the pill keeps its width as the value moves.
    m_value->setMinimumWidth(QFontMetrics(valueFont).horizontalAdvance(QStringLiteral("100%")));
    colors::setTextColour(m_value, colors::accent());
    pillRow->addWidget(m_value);
    top->addWidget(pill);
    stack->addLayout(top);

    m_slider = new FocusRingSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("qualitySlider"));
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_slider->setCursor(Qt::PointingHandCursor);
    stack->addWidget(m_slider);
    // The label follows every change, including ones set from code; the callback runs only for
    // changes the user makes.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_value->setText(L("config_quality_value").arg(value));
        if (!m_updating && m_onChange)
            m_onChange(double(value));
    });

    m_ends = new QWidget(this);
    m_ends->setObjectName(QStringLiteral("qualityEnds"));
    auto* ends = new QHBoxLayout(m_ends);
    ends->setContentsMargins(0, 0, 0, 0);
    auto* low = textLabel(L("config_quality_low"), textStyles::caption(), m_ends);
    auto* high = textLabel(L("config_quality_high"), textStyles::caption(), m_ends);
    colors::setTextColour(low, colors::secondary());
    colors::setTextColour(high, colors::secondary());
    ends->addWidget(low);
    ends->addStretch(1);
    ends->addWidget(high);
    stack->addWidget(m_ends);
}

void QualityBlock::hideEndCaptions() { m_ends->hide(); }

void QualityBlock::setValue(double value) {
    // Non-finite values become 0, others are clamped to 0-100 and truncated: 72.9 shows as 72, 150
    // as 100, -5 as 0.
    const int whole = std::isfinite(value) ? int(std::trunc(std::clamp(value, 0.0, 100.0))) : 0;
    m_updating = true;
    m_slider->setValue(whole);
    m_updating = false;
    // Set here as well because a slider already at `whole` emits no valueChanged; without this,
    // setValue(0) on a new block would leave the label empty.
    m_value->setText(L("config_quality_value").arg(whole));
}

QString QualityBlock::valueText() const { return m_value->text(); }

ToggleBlock::ToggleBlock(const char* titleKey, const char* descriptionKey, std::function<void(bool)> onChange,
                         QWidget* parent)
    : QWidget(parent), m_onChange(std::move(onChange)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* title = textLabel(L(titleKey), medium(textStyles::subheadline()), this, true);
    auto* description = textLabel(L(descriptionKey), textStyles::caption(), this, true);
    colors::setTextColour(description, colors::secondary());
    labels->addWidget(title);
    labels->addWidget(description);
    row->addLayout(labels, 1);
    m_switch = new SwitchButton(this);
    // The switch takes the title as its accessible name, since it has no text of its own.
    m_switch->setAccessibleName(title->text());
    // Top-aligned so the switch stays beside the title's first line when the labels wrap.
    row->addWidget(m_switch, 0, Qt::AlignTop);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool checked) {
        if (!m_updating && m_onChange)
            m_onChange(checked);
    });
}

void ToggleBlock::setChecked(bool checked) {
    // The flag keeps the toggled signal caused by this call from reaching m_onChange.
    m_updating = true;
    m_switch->setChecked(checked);
    m_updating = false;
}

} // namespace kv
