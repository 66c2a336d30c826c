#pragma once

#include <QString>
#include <QStringView>

class QWidget;

namespace vorlane {

// Lays out what an empty panel shows in its middle: the symbol, the title and
// a wrapped description in the secondary colour, all as plain text.
void layOutEmptyState(QWidget* owner, QStringView symbol, const QString& title, const QString& description);

} // namespace vorlane
