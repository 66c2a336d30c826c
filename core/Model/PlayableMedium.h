#pragma once

#include "Model/ClockStyle.h"
#include "Model/Layer.h"
#include "Model/Medium.h"

#include <QUrl>
#include <QUuid>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vorlane {

// A medium resolved for playing: what players open.
struct PlayableMedium {
    Medium medium;
    QUrl url; // the file, or the page, to open
    std::optional<QUrl> webFolder; // a web page's folder beside the page
    std::optional<QUrl> fallbackImageURL; // shown when a web page cannot be shown

    friend bool operator==(const PlayableMedium&, const PlayableMedium&) = default;
};

// A started cue whose web page is still loading, for the page preloader.
struct LoadingMedium {
    QUuid cueID;
    qint64 step = 0; // the start it belongs to
    PlayableMedium item;

    friend bool operator==(const LoadingMedium&, const LoadingMedium&) = default;
};

// An overlay layer ready to draw; identified by its layer's id.
struct RenderLayer {
    SharedLayer layer; // the cue's own, shared
    std::optional<QUrl> imageURL; // the file an image layer draws
    SharedSchedule schedule; // what a clock layer counts down to

    const QUuid& id() const { return layer->id; }

    friend bool operator==(const RenderLayer&, const RenderLayer&) = default;
};

} // namespace vorlane
