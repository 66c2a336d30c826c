/*
 * Writes a dragged medium as compact JSON and reads it back, giving no value for input it does not
 * recognise.
 */
#include "Storage/CueListDrop.h"

#include "Foundation/Uuid.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vorlane {

QByteArray encodeMediumReference(const MediumReference& reference)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), uuidText(reference.id)}}).toJson(QJsonDocument::Compact);
}

std::optional<MediumReference> decodeMediumReference(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    // A missing key gives an undefined value, which fails the string test just as a number does.
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (!id.isString()) {
        return std::nullopt;
    }
    const std::optional<QUuid> parsed = parseUuid(id.toString());
    if (!parsed) {
        return std::nullopt;
    }
    return MediumReference{*parsed};
}

} // namespace vorlane
