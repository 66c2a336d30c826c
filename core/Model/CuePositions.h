#pragma once

#include "Model/Project.h"

#include <QHash>
#include <QUuid>

#include <cstddef>
#include <optional>

namespace vorlane {

// The list index of every cue id of a project, built in one pass, so that
// the edits that walk all groups find their ranges without a search through
// the list each. It answers as Project::cueIndex and Project::cueRange do
// (the first cue with an id counts) and is valid until the cue list changes.
class CuePositions {
public:
    explicit CuePositions(const Project& project);

    std::optional<std::size_t> index(const QUuid& cueID) const;
    std::optional<CueRange> range(const CueGroup& group) const;

private:
    QHash<QUuid, std::size_t> m_indexes;
};

} // namespace vorlane
