#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace vorlane {

// The text form of an identifier: 36 upper-case characters with hyphens.
QString uuidText(const QUuid& id);

// Accepts exactly the 36-character form (8-4-4-4-12 hexadecimal digits, any
// letter case) and nothing else: no braces, no blanks, no other lengths.
std::optional<QUuid> parseUuid(QStringView text);

} // namespace vorlane
