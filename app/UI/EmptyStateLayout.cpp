/*
 * Fills a widget with three centred labels, parented to it so they are deleted with it.
 */
#include "UI/EmptyStateLayout.h"

#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlane {

void layOutEmptyState(QWidget* owner, QStringView symbol, const QString& title, const QString& description)
{
    // The owner must not have a layout yet: Qt refuses a second one.
    auto* stack = new QVBoxLayout(owner);
    // This stretch and the equal one at the end share the spare height, which centres the labels
    // vertically.
    stack->addStretch(1);
    auto* icon = new QLabel(owner);
    icon->setPixmap(systemSymbol(symbol).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(title, owner);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(Theme::font(Theme::TextStyle::Headline));
    auto* text = new QLabel(description, owner);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QPalette secondary = text->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    text->setPalette(secondary);
    // Left on automatic, a label would read text resembling markup as rich text.
    for (QLabel* label : {heading, text}) {
        label->setTextFormat(Qt::PlainText);
    }
    stack->addWidget(icon);
    stack->addWidget(heading);
    stack->addWidget(text);
    stack->addStretch(1);
}

} // namespace vorlane
