#pragma once

#include "Playback/CueEngine.h"

#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlane::test {

// Texts in expectations are plain strings, so that failures print readably.
using Lines = std::vector<std::string>;

inline Lines lines(const QStringList& texts)
{
    Lines result;
    for (const QString& text : texts) {
        result.push_back(text.toStdString());
    }
    return result;
}

// An engine on virtual time with a recording audio output. Cues are built with
// `show` and named in the expectations; nothing runs until the test advances.
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(int outputs = 1) : show(outputs) {}

    // Loads what `show` holds, as the window with id "window" would.
    void load() { engine.load(show.show(), testID(QStringLiteral("window"))); }

    static QUuid id(const char* name) { return testID(QString::fromUtf8(name)); }

    // What an output shows: a cue's name, "blank" or "idle".
    std::string shown(int output = 1) const { return describe(engine.state(show.output(output)).content); }
    std::string describe(const OutputContent& content) const
    {
        if (const CueFrame* frame = content.frame()) {
            return show.names().at(frame->cueID).toStdString();
        }
        return std::holds_alternative<OutputContent::Blank>(content.value) ? "blank" : "idle";
    }
    double transition(int output = 1) const { return engine.state(show.output(output)).transition; }
    qint64 frameStep(int output = 1) const
    {
        const OutputState state = engine.state(show.output(output));
        if (const CueFrame* frame = state.content.frame()) {
            return frame->step;
        }
        const auto* blank = std::get_if<OutputContent::Blank>(&state.content.value);
        return blank ? blank->step : -1;
    }

    // The running cues by name, with their phase: "A waiting", "B running".
    Lines running() const
    {
        QStringList texts;
        for (const auto& [cueID, entry] : engine.running()) {
            static const char* const phases[] = {"waiting", "loading", "running"};
            texts.append(show.names().at(cueID) + QLatin1Char(' ') + QLatin1String(phases[int(entry.phase)]));
        }
        texts.sort();
        return lines(texts);
    }
    const RunningCue* entry(const char* name) const
    {
        const auto found = engine.running().find(id(name));
        return found != engine.running().end() ? &found->second : nullptr;
    }
    std::string playhead() const
    {
        const auto playheadID = engine.playheadID();
        return playheadID ? show.names().at(*playheadID).toStdString() : "none";
    }
    Lines audioLog() const { return lines(audio.log(show.names())); }

    // The name of every cue that comes up from now on, in order.
    Lines& recordAppearances()
    {
        m_appeared.clear();
        auto seen = std::make_shared<std::map<QUuid, qint64>>();
        for (const auto& [cueID, entry] : engine.running()) {
            if (entry.phase == CuePhase::running) {
                (*seen)[cueID] = entry.step;
            }
        }
        QObject::connect(&engine, &CueEngine::runningChanged, &engine,
            [this, seen](const CueEngine::RunningCues& running) {
                for (const auto& [cueID, entry] : running) {
                    if (entry.phase == CuePhase::running && (*seen)[cueID] != entry.step) {
                        (*seen)[cueID] = entry.step;
                        m_appeared.push_back(show.names().at(cueID).toStdString());
                    }
                }
            });
        return m_appeared;
    }

    ShowBuilder show;
    ManualScheduler scheduler;
    RecordingAudioOutput audio;
    // The group shuffle; the list order unless a test says otherwise.
    std::function<std::vector<QUuid>(std::vector<QUuid>)> shuffle = [](std::vector<QUuid> ids) { return ids; };
    CueEngine engine{scheduler, scheduler, audio, [this](std::vector<QUuid> ids) { return shuffle(std::move(ids)); }};

private:
    Lines m_appeared;
};

// The same with two outputs, "O1" (primary) and "O2".
class TwoOutputFixture : public EngineFixture {
protected:
    TwoOutputFixture() : EngineFixture(2) {}
};

} // namespace vorlane::test
