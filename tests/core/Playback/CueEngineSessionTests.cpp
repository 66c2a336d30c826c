/*
 * Checks how the engine's playing state is saved as a SessionSnapshot and put back. The tests on
 * saving start cues and toggle outputs, then look at what snapshot() lists and in which order. The
 * tests on restoring bring the engine into some other state first, fill a snapshot by hand and
 * check what restore() changes and what it leaves alone.
 */
#include "CueEngineFixture.h"

#include "Foundation/Uuid.h"

#include <QSignalSpy>

namespace vorlane::test {
namespace {

class CueEngineSessionTest : public EngineFixture {
protected:
    CueEngineSessionTest() : EngineFixture(3)
    {
        show.image("I", 100.0);
        show.image("J", 100.0).outputID = show.output(2);
        show.sound("S");
        show.image("K");
        load();
    }
};

TEST_F(CueEngineSessionTest, SnapshotOfThePlayingState)
{
    engine.start(id("J"));
    engine.start(id("S"));
    engine.start(id("I"));
    engine.setPlayhead(id("K"));
    engine.toggleBlack();
    for (int output : {3, 1, 2}) {
        engine.toggleBlack(show.output(output));
    }
    const SessionSnapshot snapshot = engine.snapshot(QStringLiteral("/Shows/A.vellamoor"));
    EXPECT_EQ(snapshot.projectPath, QStringLiteral("/Shows/A.vellamoor"));
    // J was started first but is listed second, so the list does not follow the order of starting.
    // S is running too, but a sound is not a visible cue.
    EXPECT_EQ(snapshot.visibleCueIDs, (std::vector<QUuid>{id("I"), id("J")}));
    EXPECT_EQ(snapshot.playheadID, id("K"));
    EXPECT_TRUE(snapshot.isBlack);
    // The size is asserted first because an empty list would also pass as sorted.
    ASSERT_EQ(snapshot.blackOutputIDs.size(), 3u);
    EXPECT_TRUE(std::is_sorted(snapshot.blackOutputIDs.begin(), snapshot.blackOutputIDs.end(),
        [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); }));
    EXPECT_EQ(engine.snapshot(std::nullopt).projectPath, std::nullopt);
}

TEST_F(CueEngineSessionTest, BlackOutputsAreListedByTheirUpperCaseText)
{
    // QUuid orders by variant before the digits, so its order differs from
    // the text's for ids of different variants (here NCS, DCE, Microsoft).
    const auto uuid = [](const char* text) { return *parseUuid(QString::fromLatin1(text)); };
    const QUuid ncs = uuid("80000000-0000-4000-0000-000000000001");
    const QUuid dce = uuid("FFFFFFFF-0000-4000-8000-000000000002");
    const QUuid microsoft = uuid("00000000-0000-4000-C000-000000000003");
    for (const QUuid& output : {dce, microsoft, ncs}) {
        engine.toggleBlack(output);
    }
    // By the first digit of the text the order is 0, 8, F; by variant it would be ncs, dce,
    // microsoft.
    EXPECT_EQ(engine.snapshot(std::nullopt).blackOutputIDs, (std::vector<QUuid>{microsoft, ncs, dce}));
}

TEST_F(CueEngineSessionTest, RestoreStartsTheCuesAndTogglesOnlyDifferingOutputs)
{
    const QUuid notAnOutput = id("gone");
    engine.toggleBlack(show.output(1));
    engine.toggleBlack(show.output(2));
    engine.toggleBlack(notAnOutput);
    SessionSnapshot snapshot;
    snapshot.visibleCueIDs = {id("J"), id("deleted"), id("I")};
    snapshot.playheadID = id("S");
    snapshot.isBlack = true;
    snapshot.blackOutputIDs = {show.output(1), show.output(3)};
    // Created after the three toggles above, so it counts only those that restore() makes.
    QSignalSpy toggles(&engine, &CueEngine::blackOutputIDsChanged);

    engine.restore(snapshot);
    EXPECT_EQ(shown(1), "I");
    EXPECT_EQ(shown(2), "J");
    EXPECT_EQ(playhead(), "S");
    EXPECT_TRUE(engine.isBlack());
    EXPECT_EQ(engine.blackOutputIDs(), (std::set<QUuid>{show.output(1), show.output(3), notAnOutput}))
        << "ids that name no output are left as they are";
    EXPECT_EQ(toggles.count(), 2) << "output 2 off and output 3 on; output 1 is not touched";
}

TEST_F(CueEngineSessionTest, RestoreLeavesThePlayheadWhenItsCueIsGone)
{
    engine.setPlayhead(id("K"));
    SessionSnapshot snapshot;
    snapshot.playheadID = id("deleted");
    // The snapshot lists no visible cues, so nothing is started either.
    engine.restore(snapshot);
    EXPECT_EQ(playhead(), "K");
    EXPECT_TRUE(engine.running().empty());
}

} // namespace
} // namespace vorlane::test
