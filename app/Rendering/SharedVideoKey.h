#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace vorlane {

// Names the content an output shows (its output and the content's transition
// id), so that every window and the preview of the output that show it share
// one video source or web page.
struct SharedVideoKey {
    QUuid outputID;
    QString contentID;
    friend bool operator==(const SharedVideoKey&, const SharedVideoKey&) = default;
};

inline size_t qHash(const SharedVideoKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.outputID, key.contentID);
}

} // namespace vorlane
