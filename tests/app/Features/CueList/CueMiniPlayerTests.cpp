/*
 * Checks where CueMiniPlayer puts its buttons, track and remaining time within a cell, and what a
 * click or a pointer there yields. The calls are static and take the same cell, progress flag and
 * player state, so the tests first ask layout() for the places and then feed their centres back
 * into commandAt() and helpAt(). Hit testing is thereby held to the geometry that layout()
 * reports.
 */
#include "Features/CueList/CueMiniPlayer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// QRect::right() is left + width - 1, so this cell ends at 719 and a 28 pixel wide stop button
// ending there starts at 692.
const QRect cell(500, 10, 220, 30);

TEST(CueMiniPlayerTest, ButtonsFollowLockAndEnginePauseAndStopAlwaysWorks)
{
    struct Case {
        const char* label;
        CuePlayerState state;
        bool showsPause;
        std::optional<CuePlayerCommand> pauseClick;
    };
    // The third flag of the state decides whether the pause button exists at all, the second
    // whether a click on it yields a command. The first, paused, changes neither.
    const Case cases[] = {
        {"running", {false, true, true}, true, CuePlayerCommand::togglePause},
        {"paused alone", {true, true, true}, true, CuePlayerCommand::togglePause},
        {"engine paused", {false, false, true}, true, std::nullopt},
        {"locked", {false, true, false}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool hasProgress : {true, false}) {
            const CueMiniPlayer::Layout places = CueMiniPlayer::layout(cell, hasProgress, c.state);
            EXPECT_EQ(places.pauseButton.has_value(), c.showsPause);
            EXPECT_EQ(places.stopButton.size(), QSize(28, 28));
            EXPECT_EQ(places.stopButton.right(), cell.right());
            EXPECT_TRUE(cell.contains(places.stopButton.center()));
            EXPECT_EQ(CueMiniPlayer::commandAt(cell, hasProgress, c.state, places.stopButton.center()),
                CuePlayerCommand::stop);
            EXPECT_EQ(CueMiniPlayer::helpAt(cell, hasProgress, c.state, places.stopButton.center()),
                QStringLiteral("Nur diesen Cue beenden, ohne Folgeaktion"));
            if (places.pauseButton) {
                // The extra 1 is there because right() is the last pixel inside: with stop
                // starting at 692, pause ends at 687 and pixels 688 to 691 form the gap.
                EXPECT_EQ(places.pauseButton->right() + 4 + 1, places.stopButton.left());
                EXPECT_EQ(CueMiniPlayer::commandAt(cell, hasProgress, c.state, places.pauseButton->center()),
                    c.pauseClick);
            }
            // A loading cue has no progress, but its buttons.
            EXPECT_EQ(places.track.has_value(), hasProgress);
            if (places.track) {
                // The time must end before the leftmost button, which is stop when pause is
                // hidden. Only track is tested before remaining is dereferenced, so layout() has
                // to set the two together.
                EXPECT_LT(places.remaining->right(), places.pauseButton ? places.pauseButton->left()
                                                                        : places.stopButton.left());
                EXPECT_EQ(CueMiniPlayer::commandAt(cell, hasProgress, c.state, places.track->center()), std::nullopt);
            }
        }
    }
}

TEST(CueMiniPlayerTest, PauseButtonTurnsIntoContinueWhileTheCueIsPaused)
{
    EXPECT_EQ(CueMiniPlayer::pauseTitle(false), QStringLiteral("Pause"));
    EXPECT_EQ(CueMiniPlayer::pauseSymbol(false), QStringLiteral("pause.fill"));
    EXPECT_EQ(CueMiniPlayer::pauseHelp(false), QStringLiteral("Nur diesen Cue anhalten, alle anderen laufen weiter"));
    EXPECT_EQ(CueMiniPlayer::pauseTitle(true), QStringLiteral("Fortsetzen"));
    EXPECT_EQ(CueMiniPlayer::pauseSymbol(true), QStringLiteral("play.fill"));
    EXPECT_EQ(CueMiniPlayer::pauseHelp(true), QStringLiteral("Nur diesen Cue fortsetzen"));
    EXPECT_EQ(CueMiniPlayer::stopTitle(), QStringLiteral("Stopp"));
    const CuePlayerState paused{true, true, true};
    const QRect pause = *CueMiniPlayer::layout(cell, true, paused).pauseButton;
    EXPECT_EQ(CueMiniPlayer::helpAt(cell, true, paused, pause.center()), QStringLiteral("Nur diesen Cue fortsetzen"));
}

} // namespace
} // namespace vorlane
