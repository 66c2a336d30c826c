/*
 * Measures the widest of several label texts and applies a shared minimum width to a form's label
 * column, so that separate forms can line up.
 */
#include "Features/Inspector/FormLabelColumn.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>

#include <algorithm>

namespace vorlane {

int widestLabel(const QFontMetrics& metrics, const QStringList& labels)
{
    // An empty list gives 0.
    int width = 0;
    for (const QString& label : labels) {
        width = std::max(width, metrics.horizontalAdvance(label));
    }
    return width;
}

void setLabelColumn(QFormLayout& form, int width, Qt::Alignment alignment)
{
    for (int row = 0; row < form.rowCount(); ++row) {
        // A row whose field spans both columns has no label item and is passed over.
        if (QLayoutItem* item = form.itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
            item->widget()->setMinimumWidth(width);
            if (auto* label = qobject_cast<QLabel*>(item->widget())) {
                label->setAlignment(alignment);
            }
        }
    }
}

} // namespace vorlane
