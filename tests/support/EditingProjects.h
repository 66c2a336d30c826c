#pragma once

#include "Model/Project.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

// Small projects for the tests of cue, group and timeline edits, with ids a
// test can name by number.
namespace vorlane::test {

// 00000000-0000-0000-0000-<n in 12 digits>: stable, readable ids.
QUuid uuid(int n);
// The set of uuid(n) for the given numbers.
QSet<QUuid> ids(std::initializer_list<int> numbers);

// A medium with id uuid(n), named "Medium <n>" unless a name is given.
Medium medium(int n, Medium::Kind kind, const QString& displayName = QString());
// A cue with id uuid(n) and number n, on no output.
Cue cue(int n, std::optional<int> medium = std::nullopt);
// A group over the cues uuid(first) … uuid(last), named "Gruppe <n>".
CueGroup group(int n, int first, int last);

// A project with one output, no media and the cues uuid(ids[0]) … in order.
Project withCues(const std::vector<int>& ids);
// The ids of the cues in list order, as numbers (-1 for an id not made by uuid).
std::vector<int> cueOrder(const Project& project);
// Every group as {id, first cue, last cue} in numbers, in group order.
struct GroupBounds {
    int id = 0;
    int first = 0;
    int last = 0;
    friend bool operator==(const GroupBounds&, const GroupBounds&) = default;
};
inline void PrintTo(const GroupBounds& bounds, std::ostream* out)
{
    *out << "{group " << bounds.id << ": " << bounds.first << "…" << bounds.last << "}";
}
std::vector<GroupBounds> groupBounds(const Project& project);
int number(const QUuid& id);

} // namespace vorlane::test
