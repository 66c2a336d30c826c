/*
 * Builds small model values whose ids come from plain integers, and turns edited projects back
 * into integers for comparison. uuid and number are the two directions of that mapping, and the
 * other functions rest on them. The builders check no references, so a cue or group can name an id
 * that its project doesn't contain.
 */
#include "support/EditingProjects.h"

namespace vorlane::test {

QUuid uuid(int n)
{
    // 42 ends in 000000000042. QUuid reads these digits as hexadecimal but prints them unchanged,
    // so number can parse them as decimal.
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

QSet<QUuid> ids(std::initializer_list<int> numbers)
{
    QSet<QUuid> result;
    for (const int n : numbers) {
        result.insert(uuid(n));
    }
    return result;
}

int number(const QUuid& id)
{
    const QString text = id.toString(QUuid::WithoutBraces);
    if (!text.startsWith(QLatin1String("00000000-0000-0000-0000-"))) {
        return -1;
    }
    bool ok = false;
    // Fails for an id with the right prefix whose tail holds hex letters or exceeds an int; that
    // also gives -1.
    const int n = text.right(12).toInt(&ok);
    return ok ? n : -1;
}

Medium medium(int n, Medium::Kind kind, const QString& displayName)
{
    Medium item;
    item.id = uuid(n);
    item.kind = kind;
    item.fileName = QStringLiteral("file-%1").arg(n);
    // Only a null string asks for the default name; an empty, non-null one is kept.
    item.displayName = displayName.isNull() ? QStringLiteral("Medium %1").arg(n) : displayName;
    return item;
}

Cue cue(int n, std::optional<int> medium)
{
    return Cue(uuid(n), QString::number(n), medium ? std::optional(uuid(*medium)) : std::nullopt, std::nullopt);
}

CueGroup group(int n, int first, int last)
{
    return CueGroup{uuid(n), QStringLiteral("Gruppe %1").arg(n), uuid(first), uuid(last)};
}

Project withCues(const std::vector<int>& ids)
{
    Project project;
    for (const int n : ids) {
        project.cues.push_back(cue(n));
    }
    return project;
}

std::vector<int> cueOrder(const Project& project)
{
    std::vector<int> order;
    for (const Cue& item : project.cues) {
        order.push_back(number(item.id));
    }
    return order;
}

std::vector<GroupBounds> groupBounds(const Project& project)
{
    std::vector<GroupBounds> bounds;
    for (const CueGroup& item : project.groups) {
        bounds.push_back({number(item.id), number(item.firstCueID), number(item.lastCueID)});
    }
    return bounds;
}

} // namespace vorlane::test
