/*
 * Provides the output tests with a show builder, a cue engine on a manual clock and a real window
 * manager working on the screens of the base fixture. Tests change the builder first, then call
 * start() to load the show and create the manager, and then use route() to put outputs on screens.
 */
#pragma once

#include "Features/Output/OutputWindowManager.h"
#include "OutputSetupFixture.h"
#include "Playback/CueEngine.h"
#include "app/RenderTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <memory>

namespace vorlane::test {

// The screens with an engine and the real output window manager over them.
class OutputsFixture : public ScreensFixture {
protected:
    explicit OutputsFixture(int outputs = 3)
        : builder(outputs)
    {
    }

    ~OutputsFixture() override
    {
        // The manager holds on to the engine, displays and services passed to it, so it goes
        // before them.
        manager.reset();
    }

    OutputWindowManager& start()
    {
        // The engine gets its show first, so that the manager's first sync() already finds the
        // outputs.
        engine.load(builder.show(), std::nullopt);
        manager = std::make_unique<OutputWindowManager>(engine, *displays, routing, render.services, time);
        manager->sync();
        settleScreens();
        return *manager;
    }

    // Puts the output's primary segment on the screen with that number.
    void route(int output, quint32 screen)
    {
        routing.assign(primarySegmentOf(output), display(screen).identity());
    }

    // Prefers the engine's show, which the manager works from, and falls back to the builder's
    // before loading. An unknown output yields a null ID.
    QUuid primarySegmentOf(int output) const
    {
        for (const OutputDefinition& definition : engine.show().outputs) {
            if (definition.id == builder.output(output)) {
                return definition.primarySegment().id;
            }
        }
        for (const OutputDefinition& definition : builder.show().outputs) {
            if (definition.id == builder.output(output)) {
                return definition.primarySegment().id;
            }
        }
        return {};
    }

    ManualScheduler time;
    RecordingAudioOutput audio;
    ShowBuilder builder;
    // Members are built in order of declaration, so the clock and audio output must stay above the
    // engine.
    CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
    TestRenderServices render;
    std::unique_ptr<OutputWindowManager> manager;
};

} // namespace vorlane::test
