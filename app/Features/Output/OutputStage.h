#pragma once

#include "Features/Output/OutputPresentation.h"
#include "Features/Output/StageContent.h"
#include "Foundation/NextTurn.h"
#include "Model/OutputState.h"
#include "Playback/StepScheduler.h"
#include "Rendering/RenderServices.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <QtQmlIntegration>

#include <map>

namespace vorlane {
class CueEngine;

// What one output view (a segment window or a preview) draws of its output:
// the engine's state of the output as a list of contents that cross-fade into
// each other, black over them, the window's presentation (none for a preview),
// and the preloading of the still image that comes next.
//
// Every engine change only marks the stage dirty; it reads the engine once, in
// a later turn of the event loop. A new content (a new transition id: every
// start of a cue, every blanking) fades in over the state's transition over
// the previous one, which stays whole beneath a picture (and fades out beneath
// black) and is dropped when the fade is over; a transition of 0 switches at
// once. A live change of the same content (new
// layers, a level fade, pause) updates it in place. Black covers and uncovers
// at once and leaves the contents as they are.
//
// The picture of the video expected next on the output is built ahead, on top
// and not shown: its start only binds it to the start's source and fades it
// in, so that making the views takes no time at the moment of a GO or of a
// loop's next pass.
//
// Main thread only. OutputView.qml takes it as its `stage` property.
class OutputStage final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An output window or preview makes its stage.")
    Q_PROPERTY(vorlane::RenderServices* services READ services CONSTANT)
    Q_PROPERTY(vorlane::OutputPresentation* presentation READ presentation CONSTANT)
    Q_PROPERTY(vorlane::StageContents* contents READ contents CONSTANT)
    Q_PROPERTY(bool isBlack READ isBlack NOTIFY isBlackChanged)
    Q_PROPERTY(QColor surfaceDark READ surfaceDark CONSTANT)
    Q_PROPERTY(QColor textOnDark READ textOnDark CONSTANT)
public:
    // Everything given must outlive the stage; presentation may be null.
    OutputStage(CueEngine& engine, const QUuid& outputID, OutputPresentation* presentation,
        RenderServices& services, StepScheduler& scheduler, QObject* parent);
    ~OutputStage() override;

    const QUuid& outputID() const { return m_outputID; }
    RenderServices* services() const { return m_services; }
    OutputPresentation* presentation() const { return m_presentation; }
    StageContents* contents() const { return m_contents; }
    StageContent* current() const;
    bool isBlack() const { return m_isBlack; }
    // The image retained as the next one of this output, if any.
    const QUrl& upcomingImage() const { return m_upcoming; }

    QColor surfaceDark() const;
    QColor textOnDark() const;
    // The colour of the output at that position of the project's list.
    Q_INVOKABLE QColor outputColor(int index) const;
    // Where the whole surface lies in a view of the given size so that the
    // region (unit coordinates, y down) fills the view.
    Q_INVOKABLE QRectF surfaceFrame(const QRectF& region, double width, double height) const;

    // Reads the engine now instead of in the next turn.
    void apply();

Q_SIGNALS:
    void isBlackChanged();

private:
    void markDirty();
    void show(const OutputState& state);
    // Removes a content whose fade-out time is over; one that stays beneath
    // a picture fading in stays until that picture shows at full strength.
    void finishLeaving(StageContent* item, StageContent* cover);
    double fadeHeadStart(const CueFrame& frame, double fade) const;
    void preload();
    void buildAhead();

    CueEngine& m_engine;
    QUuid m_outputID;
    QPointer<OutputPresentation> m_presentation;
    RenderServices* m_services;
    StepScheduler& m_scheduler;
    StageContents* m_contents;
    std::map<StageContent*, Cancellation> m_removals;
    bool m_isBlack = false;
    NextTurn m_applyNextTurn{this, [this] { apply(); }};
    QUrl m_upcoming;
    StageContent* m_ahead = nullptr; // owned by m_contents, always its last item
};

} // namespace vorlane
