#pragma once

#include <QStringList>
#include <Qt>

class QFontMetrics;
class QFormLayout;

namespace vorlane {

// The width of the widest label, for forms stacked in one tab that share one
// label column.
int widestLabel(const QFontMetrics& metrics, const QStringList& labels);

// Gives every label of the form at least the width, aligned as asked.
void setLabelColumn(QFormLayout& form, int width, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace vorlane
