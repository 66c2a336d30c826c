#pragma once

#include "Model/Cue.h"
#include "Model/CueGroup.h"

#include <QUuid>

#include <cstddef>
#include <optional>
#include <variant>

namespace vorlane {

// The mark beside a cue row that shows which group the cue plays in.
struct GroupBracket {
    // In the group, but not its last cue.
    struct Member {
        QUuid groupID;
        friend bool operator==(const Member&, const Member&) = default;
    };
    // The group's last cue: the bracket closes here.
    struct Last {
        QUuid groupID;
        friend bool operator==(const Last&, const Last&) = default;
    };

    std::variant<Member, Last> bracket;

    QUuid groupID() const;
    bool isLast() const { return std::holds_alternative<Last>(bracket); }

    friend bool operator==(const GroupBracket&, const GroupBracket&) = default;
};

// One row of the cue list: a group's header, or a cue. A selection of rows is
// a set of row ids, which are group ids and cue ids.
struct CueListRow {
    struct Group {
        CueGroup group;
        friend bool operator==(const Group&, const Group&) = default;
    };
    struct Cue {
        vorlane::Cue cue;
        std::optional<GroupBracket> bracket; // none outside every group
        friend bool operator==(const Cue&, const Cue&) = default;
    };

    std::variant<Group, Cue> row;

    QUuid id() const;

    friend bool operator==(const CueListRow&, const CueListRow&) = default;
};

// Where dropped or moved cues go: before the cue at offset in the cue list
// (the cue count is the end), joining the group, or none.
struct CueDropTarget {
    std::ptrdiff_t offset = 0;
    std::optional<QUuid> groupID;

    friend bool operator==(const CueDropTarget&, const CueDropTarget&) = default;
};

} // namespace vorlane
