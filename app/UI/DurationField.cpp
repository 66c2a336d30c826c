#include "UI/DurationField.h"

#include "Foundation/Clamped.h"
#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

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
    : QWidget(parent), m_lower(lower), m_upper(upper), m_step(step), m_seconds(lower), m_text(new QLineEdit(this))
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
    m_text->setFixedWidth(width);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    connect(m_text, &QLineEdit::editingFinished, this, &DurationField::commitText);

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

void DurationField::stepBy(int steps)
{
    if (!m_step) {
        return;
    }
    write(m_seconds + steps * *m_step);
}

void DurationField::commitText()
{
    if (const std::optional<double> typed = TimeFormat::seconds(m_text->text())) {
        write(*typed);
    }
    showValue();
}

void DurationField::write(double seconds)
{
    // A NaN step or bound must not reach the owner's model.
    const double held = clampedTo(seconds, m_lower, m_upper);
    if (held != m_seconds) {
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
