/*
 * Lays out one row in which the title and count stay at the leading edge, while widgets added
 * after construction line up at the trailing edge in the order they are added.
 */
#include "UI/PanelHeader.h"

#include "UI/Theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace vorlane {

PanelHeader::PanelHeader(const QString& title, QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_title(new QLabel(title, this)), m_countLabel(new QLabel(QStringLiteral("0"), this))
{
    m_row->setContentsMargins(12, 12, 12, 12);
    m_row->setSpacing(8);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(Theme::TextStyle::Headline));
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette secondary = m_countLabel->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    m_countLabel->setPalette(secondary);
    m_row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_row->addWidget(m_countLabel, 0, Qt::AlignVCenter);
    // Takes up the spare width, so it must follow the title and count and precede every trailing
    // widget.
    m_row->addStretch(1);
}

QString PanelHeader::title() const
{
    return m_title->text();
}

void PanelHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PanelHeader::setCount(int count)
{
    // Label and m_count both start at 0, so skipping an equal number keeps them in step.
    if (count != m_count) {
        m_count = count;
        m_countLabel->setText(QString::number(count));
    }
}

QToolButton* PanelHeader::addActionButton(QAction* action)
{
    auto* button = new QToolButton(this);
    // Icon, tool tip and enabled state now follow the action, including later changes to it.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    addTrailingWidget(button);
    return button;
}

void PanelHeader::addTrailingWidget(QWidget* widget)
{
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

} // namespace vorlane
