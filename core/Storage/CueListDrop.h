#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace vorlane {

// A medium of the open project carried by a drag: the JSON object {"id":
// "<UUID>"} with the id in its upper-case text form.
struct MediumReference {
    QUuid id;
    friend bool operator==(const MediumReference&, const MediumReference&) = default;
};

QByteArray encodeMediumReference(const MediumReference& reference);
// None for anything but a JSON object whose "id" is a UUID in its 36-character
// form (any letter case); other keys are ignored.
std::optional<MediumReference> decodeMediumReference(const QByteArray& json);

// One item dropped on the cue list or the timeline: a medium of the project,
// or a file or folder from outside.
struct CueListDrop {
    struct Medium {
        QUuid id;
        friend bool operator==(const Medium&, const Medium&) = default;
    };
    struct File {
        QString path; // local path
        friend bool operator==(const File&, const File&) = default;
    };

    std::variant<Medium, File> item;

    friend bool operator==(const CueListDrop&, const CueListDrop&) = default;
};

} // namespace vorlane
