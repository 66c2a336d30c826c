/*
 * Checks what happens to playback when the show is replaced under a running CueEngine. Each test
 * loads a show from the fixture's builder, sets the playhead or starts cues, then hands an edited
 * show to update() or takeOver() and reads the playhead, the running entries, the picture and the
 * audio log. Time is virtual, so a timer that must or must not fire is provoked by advancing the
 * scheduler. The audio log is cleared after the starts where only the calls made by the edit
 * count.
 */
#include "CueEngineFixture.h"

#include <QSignalSpy>

namespace vorlane::test {
namespace {

using CueEngineUpdateTest = EngineFixture;
using CueEngineUpdateOutputsTest = TwoOutputFixture;

// Takes the show by value, so the builder's own show keeps its cues and each call has to name
// every cue that is to be missing. A name with no cue removes nothing.
CueShow without(CueShow show, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        std::erase_if(show.cues, [&](const ShowCue& cue) { return cue.id == testID(QString::fromUtf8(name)); });
    }
    return show;
}

TEST_F(CueEngineUpdateTest, DeletingThePlayheadsCueKeepsItsIndex)
{
    for (const char* name : {"A", "B", "C", "D"}) {
        show.image(name);
    }
    load();
    engine.setPlayhead(id("C"));
    engine.update(without(show.show(), {"A"}));
    EXPECT_EQ(playhead(), "C") << "a cue above was deleted: the playhead stays on its cue";

    // The show on air is now B, C, D with the playhead on C at index 1. In the new list B, D index
    // 1 is D. In the last list, B alone, index 1 lies past the end.
    engine.update(without(show.show(), {"A", "C"}));
    EXPECT_EQ(playhead(), "D") << "the cue that now has the same index";
    engine.update(without(show.show(), {"A", "C", "D"}));
    EXPECT_EQ(playhead(), "none") << "the list became too short";
}

TEST_F(CueEngineUpdateTest, ATakeOverRecordsTheNewOwnerAndStopsNothing)
{
    show.sound("S");
    show.image("I");
    show.image("extra");
    load();
    engine.start(id("S"));
    engine.start(id("I"));
    engine.setPlayhead(id("I"));
    audio.clear();
    QSignalSpy owners(&engine, &CueEngine::ownerIDChanged);

    const QUuid next = QUuid::createUuid();
    engine.takeOver(std::make_shared<const CueShow>(without(show.show(), {"extra"})), next);
    EXPECT_EQ(engine.ownerID(), next);
    EXPECT_EQ(owners.count(), 1);
    for (const std::string& line : audioLog()) {
        EXPECT_NE(line.rfind("stop", 0), 0u) << line;
    }
    EXPECT_EQ(engine.running().size(), 2u);
    EXPECT_EQ(playhead(), "I");
    EXPECT_EQ(engine.show().cues.size(), 2u);
}

TEST_F(CueEngineUpdateTest, DeletingPlayingCues)
{
    show.sound("S");
    show.image("I");
    ShowCue& post = show.sound("post", 1.0);
    post.followAction = FollowAction::continueWithNext;
    post.postWait = 2.0;
    show.sound("next");
    load();
    engine.start(id("S"));
    engine.start(id("I"));
    engine.start(id("post"));
    audio.clear();

    engine.update(without(show.show(), {"S", "I", "post"}));
    EXPECT_EQ(audioLog(), (Lines{"stop S 0.2", "stop post 0.2"}));
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(shown(), "I") << "its picture stays";
    EXPECT_TRUE(engine.isShowing(testID("medium I")));
    EXPECT_TRUE(engine.visibleCueIDs().empty());
    // Far beyond the cue's one second and its post-wait of two, so a start still pending would
    // have happened by then.
    scheduler.advance(100.0);
    EXPECT_EQ(entry("next"), nullptr) << "the post-wait start was cancelled";
    EXPECT_TRUE(engine.isShowing(testID("medium I"))) << "no timer: it does not end by itself";
}

TEST_F(CueEngineUpdateTest, EditsOnAirApplyInPlace)
{
    show.image("I", 5.0);
    show.sound("S");
    show.sound("quiet");
    load();
    engine.start(id("I"));
    engine.start(id("S"));
    engine.start(id("quiet"));
    const OutputState before = engine.state();
    audio.clear();

    CueShow edited = show.show();
    auto& media = std::get<ShowCue::Media>(edited.cues[0].content);
    media.layers.push_back(RenderLayer{Layer::text(QStringLiteral("Willkommen"))});
    edited.cues[0].duration = 50.0;
    edited.cues[1].audio.volume = 0.4;
    edited.cues[2].duration = 3.0;
    QSignalSpy channels(&engine, &CueEngine::channelsChanged);
    engine.update(edited);

    const OutputState after = engine.state();
    EXPECT_EQ(channels.count(), 1);
    EXPECT_EQ(after.content.transitionID(), before.content.transitionID()) << "no cross-fade";
    EXPECT_EQ(after.transition, before.transition);
    EXPECT_EQ(after.content.frame()->layers, media.layers);
    EXPECT_EQ(after.content.frame()->playback.playLength, 50.0);
    Lines updates = audioLog();
    std::sort(updates.begin(), updates.end());
    EXPECT_EQ(updates, (Lines{"update S", "update quiet"}));
    for (const auto& call : audio.calls()) {
        if (call.cueID == id("S")) {
            EXPECT_EQ(call.settings->audio.volume, 0.4);
        }
    }
    // The picture's timer was set for five seconds at its start. The edit to 50 changes the
    // reported length, but the entry still ends after five.
    scheduler.advance(5.0);
    EXPECT_EQ(entry("I"), nullptr) << "a changed duration does not move a set timer";

    // Two sounds are still playing, so this update adds two calls to the two recorded since the
    // clear, although the show is unchanged. The sound cut to 3 seconds is among them: its new
    // duration did not end it.
    engine.update(edited);
    EXPECT_EQ(audio.calls().size(), 4u) << "every update hands every playing sound its settings";
}

TEST_F(CueEngineUpdateTest, AnEntryStoredAgainWithAnEqualValueStillNotifies)
{
    show.image("I");
    load();
    engine.start(id("I"));
    QSignalSpy shows(&engine, &CueEngine::showChanged);
    QSignalSpy channels(&engine, &CueEngine::channelsChanged);
    const OutputState before = engine.state();
    engine.update(show.show());
    EXPECT_EQ(shows.count(), 0) << "an equal show is not a change";
    EXPECT_EQ(channels.count(), 1);
    EXPECT_EQ(engine.state(), before);
}

TEST_F(CueEngineUpdateTest, ARenamedMediumStopsTheRefreshOfItsFrame)
{
    show.image("I", 100.0);
    load();
    engine.start(id("I"));
    CueShow edited = show.show();
    // A different name makes the item unequal to the one in the frame. The layer added next would
    // reach the screen if the frame were refreshed, so an empty layer list shows that it was not.
    std::get<ShowCue::Media>(edited.cues[0].content).item.edit().medium.displayName = QStringLiteral("neu");
    std::get<ShowCue::Media>(edited.cues[0].content).layers.push_back(RenderLayer{Layer::logo()});
    engine.update(edited);
    EXPECT_TRUE(engine.state().content.frame()->layers.empty());
    EXPECT_EQ(engine.state().content.frame()->item, *show.show().cues[0].item());
}

TEST_F(CueEngineUpdateTest, ALengthThatArrivesLateGivesAProgressFromTheAppearance)
{
    show.video("V", std::nullopt).wait = 1.0;
    show.sound("W", std::nullopt);
    load();
    const Instant start = scheduler.now();
    engine.start(id("V"));
    engine.start(id("W"));
    scheduler.advance(3.0);
    engine.togglePause(id("W"));
    EXPECT_EQ(entry("V")->progress, std::nullopt);

    CueShow known = show.show();
    known.cues[0].duration = 20.0;
    known.cues[1].duration = 30.0;
    engine.update(known);
    EXPECT_EQ(entry("V")->progress, (StepProgress{start + 1.0, 20.0, std::nullopt}));
    EXPECT_EQ(entry("W")->progress, (StepProgress{start, 30.0, start + 3.0})) << "created paused";
    // A paused progress ignores the moment it is asked for: 30 seconds less the 3 played leaves
    // 27, even 50 seconds on.
    EXPECT_EQ(entry("W")->progress->remaining(scheduler.now() + 50.0), 27.0);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "no timer: the player's end report ends it";
}

TEST_F(CueEngineUpdateOutputsTest, StoppingACueBlanksEveryOutputShowingIt)
{
    show.image("I", 1.0);
    show.image("J", 100.0);
    load();
    engine.start(id("I"));
    // The first run ends here but leaves its picture on output 1. Running the cue again on output
    // 2, with J taking output 1, and then moving it back leads to one cue shown on both outputs.
    scheduler.advance(1.0);
    CueShow moved = show.show();
    moved.cues[0].outputID = show.output(2);
    engine.update(moved);
    engine.start(id("I"));
    engine.start(id("J"));
    ASSERT_EQ(shown(1), "J");
    ASSERT_EQ(shown(2), "I");
    scheduler.advance(1.0);
    engine.update(show.show());
    engine.start(id("I"));
    ASSERT_EQ(shown(1), "I");
    const qint64 before = entry("I")->step;

    engine.stop(id("I"));
    EXPECT_EQ(shown(1), "blank");
    EXPECT_EQ(shown(2), "blank");
    // Each blanked output gets a step of its own, directly after the cue's. Which output comes
    // first is left open, hence the sets.
    EXPECT_EQ((std::set<qint64>{frameStep(1), frameStep(2)}), (std::set<qint64>{before + 1, before + 2}));
}

} // namespace
} // namespace vorlane::test
