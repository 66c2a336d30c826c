#include "UI/DurationField.h"

#include "Foundation/Clamped.h"
#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlane {

namespace {

QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 11);
    button->setAccessibleName(vtr("Zeit"));
    return button;
}

} // namespace

DurationField::DurationField(double lower, double upper, std::optional<double> step, int width, QWidget* parent)
    : QWidget(parent), m_lower(lower), m_upper(upper), m_step(step), m_leastWidth(width), m_seconds(lower),
      m_text(new QLineEdit(this))
{
    Q_ASSERT(lower <= upper);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_text->setAccessibleName(vtr("Zeit"));
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits of equal width: the time does not jump sideways while it changes.
    m_text->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    fitWidth();
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    connect(m_text, &QLineEdit::editingFinished, this, &DurationField::commitText);
    m_text->installEventFilter(this);

    if (m_step) {
        auto* arrows = new QVBoxLayout;
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        m_up = arrowButton(Qt::UpArrow, this);
        m_down = arrowButton(Qt::DownArrow, this);
        arrows->addWidget(m_up);
        arrows->addWidget(m_down);
        row->addLayout(arrows);
        connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
        connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    }
    showValue();
}

void DurationField::setSeconds(double seconds)
{
    if (seconds == m_seconds) {
        return;
    }
    m_seconds = seconds;
    if (m_text->hasFocus() && m_text->isModified()) {
        return;
    }
    showValue();
}

void DurationField::setRange(double lower, double upper)
{
    Q_ASSERT(lower <= upper);
    if (lower == m_lower && upper == m_upper) {
        return;
    }
    m_lower = lower;
    m_upper = upper;
    fitWidth();
    if (m_up != nullptr) {
        m_up->setEnabled(m_seconds < m_upper);
        m_down->setEnabled(m_seconds > m_lower);
    }
}

int DurationField::widthFor(double lower, double upper, int least)
{
    // What a line edit keeps around its text: the frame its style draws and a
    // fixed margin of 2 on either side inside it. One style serves the
    // application, so this is measured once.
    static const int aroundText = [] {
        QLineEdit probe;
        QStyleOptionFrame option;
        option.initFrom(&probe);
        option.rect = QRect(0, 0, 200, 30);
        option.lineWidth = probe.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &probe);
        const QRect contents = probe.style()->subElementRect(QStyle::SE_LineEditContents, &option, &probe);
        constexpr int innerMargins = 2 * 2;
        return option.rect.width() - contents.width() + innerMargins;
    }();
    // The widest text of the range: in digits of equal width the longest one,
    // and the text only grows with the value.
    const QFontMetrics metrics(Theme::monospacedFont(Theme::TextStyle::Body));
    const int text = std::max(metrics.horizontalAdvance(TimeFormat::string(upper)),
        metrics.horizontalAdvance(TimeFormat::string(lower)));
    // One more for the text cursor, which a line edit keeps beside the text.
    return std::max(least, text + aroundText + 1);
}

void DurationField::fitWidth()
{
    // Measured on the field itself: a style sheet of the window it sits in can
    // give it other margins than a bare line edit has.
    QStyleOptionFrame option;
    option.initFrom(m_text);
    option.rect = QRect(0, 0, 200, std::max(m_text->height(), 20));
    option.lineWidth = m_text->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_text);
    const QRect contents = m_text->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_text);
    const QMargins margins = m_text->textMargins();
    constexpr int innerMargins = 2 * 2;
    const int aroundText = option.rect.width() - contents.width() + margins.left() + margins.right() + innerMargins;
    const QFontMetrics metrics = m_text->fontMetrics();
    const int text = std::max(metrics.horizontalAdvance(TimeFormat::string(m_upper)),
        metrics.horizontalAdvance(TimeFormat::string(m_lower)));
    m_text->setFixedWidth(std::max({m_leastWidth, text + aroundText + 1, widthFor(m_lower, m_upper, m_leastWidth)}));
}

void DurationField::stepBy(int steps)
{
    if (!m_step) {
        return;
    }
    write(m_seconds + steps * *m_step, false);
}

bool DurationField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text
        && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange
            || event->type() == QEvent::FontChange)) {
        // After the event the field has its final look; measure then.
        QMetaObject::invokeMethod(this, [this] { fitWidth(); }, Qt::QueuedConnection);
    }
    // Escape discards what was typed; the press goes on, so a cell editor
    // around the field still closes on it.
    if (watched == m_text && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_text->isModified()) {
        showValue();
    }
    return QWidget::eventFilter(watched, event);
}

void DurationField::commitText()
{
    // Leaving a field that was not typed in writes nothing: its text is the
    // value rounded to hundredths, not the value.
    if (m_text->isModified()) {
        if (const std::optional<double> typed = TimeFormat::seconds(m_text->text())) {
            write(*typed, true);
        }
    }
    showValue();
}

void DurationField::write(double seconds, bool isTyped)
{
    // A NaN step or bound must not reach the owner's model.
    const double held = clampedTo(seconds, m_lower, m_upper);
    if (held != m_seconds || isTyped) {
        m_seconds = held;
        showValue();
        Q_EMIT secondsEdited(held);
    }
}

void DurationField::showValue()
{
    m_text->setText(TimeFormat::string(m_seconds));
    m_text->setModified(false);
    if (m_up != nullptr) {
        m_up->setEnabled(m_seconds < m_upper);
        m_down->setEnabled(m_seconds > m_lower);
    }
}

} // namespace vorlane
