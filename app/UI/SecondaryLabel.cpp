/*
 * Builds a styled label without a parent; the caller must add it to a layout or parent, which then
 * takes ownership of it.
 */
#include "UI/SecondaryLabel.h"

#include <QLabel>
#include <QPalette>

namespace vorlane {

QLabel* makeSecondaryLabel(const QString& text, Theme::TextStyle style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

} // namespace vorlane
