/*
 * Drives drops and bar drags through a real control window and checks what they do to the project,
 * the selection and the next dry run. The fixture builds a project with imported media, opens it
 * and shows the window with its timeline panel. Tests aim with lanePoint(), send Qt events to the
 * chart's viewport through drop() or mouse(), and then read the project and panel back. A spy on
 * projectChanged counts the writes, so an edit that splits into several steps is noticed.
 */
#include "Features/Timeline/TimelinePanel.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlSettings.h"
#include "Features/Control/ControlWindow.h"
#include "Features/CueList/CueListDropData.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/Timeline/TimelineChart.h"
#include "Features/Timeline/TimelineRuler.h"
#include "Foundation/Uuid.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/ImportErrorAlert.h"
#include "support/EditingProjects.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/Utf8.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::u;
using test::uuid;

// A control window over a project with one output, a still (101) and a
// sound (102) in its media, and cues 1 and 2 showing the still.
class TimelineDropTest : public ::testing::Test {
protected:
    // The checks are EXPECTs because a constructor cannot use gtest's ASSERT, which returns from
    // the function.
    TimelineDropTest()
    {
        ProjectDocument document;
        QStringList files;
        for (const char* name : {"still.png", "sound.wav"}) {
            files.append(file(name));
        }
        // The import runs only to get the files into the document and learn their stored names.
        // The project is then replaced by a prepared one with fixed ids, and the names are carried
        // over so that media 101 and 102 still refer to imported files.
        const auto imported = document.importMedia(files, 0, unpacker);
        EXPECT_TRUE(imported.failures.empty());
        Project project = test::withCues({1, 2});
        project.media = {test::medium(101, Medium::Kind::image), test::medium(102, Medium::Kind::audio)};
        for (std::size_t i = 0; i < imported.media.size(); ++i) {
            project.media[i].fileName = imported.media[i].fileName;
        }
        for (Cue& cue : project.cues) {
            cue.mediumID = uuid(101);
            cue.outputID = project.outputs.front().id;
        }
        document.project = project;
        open = std::make_unique<OpenProject>(std::move(document), std::nullopt, u("Unbenannt"), scheduler);
        // Stored before the window is built, so the window can read it while setting up its
        // panels; the checks below rely on the timeline being visible.
        settings.setValue(ControlPanels::showsTimelineKey, true);
        window = std::make_unique<ControlWindow>(*open, engine, settings);
        window->resize(1400, 900);
        window->setVisible(true); // show() is the window's compiled show
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(panel().isVisible());
        EXPECT_TRUE(panel().timelineLayout());
    }

    TimelinePanel& panel() const { return *window->timelinePanel(); }
    TimelineChart& chart() const { return *panel().chart(); }
    const Project& project() const { return open->project(); }
    // Writes a one-byte file and returns its path. The content is the same for all names, so what
    // makes "clip.mp4" importable and "Notizen.txt" a failure is the name alone.
    QString file(const char* name) const
    {
        test::writeFile(folder.filePath(u(name)), "x");
        return folder.filePath(u(name));
    }

    // The viewport point at a time in the middle of a lane's first row.
    QPoint lanePoint(double time, std::size_t lane) const
    {
        // Adds up the ruler and the lanes above, since a lane's height depends on its layout. The
        // last 11 pixels reach the middle of a bar that starts 2 below the lane's top and is 18
        // high. With single-row lanes of 26, lane 1 gives 18 + 26 + 11 = 55.
        double top = TimelineRuler::height;
        for (std::size_t index = 0; index < lane; ++index) {
            top += TimelineChart::laneHeight(chart().timelineLayout().lanes[index]);
        }
        return chart().viewportPoint({chart().scale().x(time), top + 11.0}).toPoint();
    }

    // Entered, moved and dropped at the point; true when it was accepted.
    bool drop(const QMimeData& data, QPoint point)
    {
        // All three events are sent whatever the earlier ones answered, whereas Qt would not
        // deliver a drop after a refused drag. The drop handler therefore has to refuse bad data
        // by itself.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart().viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart().viewport(), &move);
        QDropEvent event(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart().viewport(), &event);
        // A handler can accept the event and still set the action to ignore, so both are checked.
        // False means the drop was refused as such; the project may have changed all the same, as
        // with a lone sound file.
        return event.isAccepted() && event.dropAction() != Qt::IgnoreAction;
    }
    std::unique_ptr<QMimeData> files(std::initializer_list<QString> paths) const
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        data->setUrls(urls);
        return data;
    }
    // Cues other than 1 and 2 count as new. `before` is the number of cues before the drop, and
    // the comparison also fails if one of the original two was lost.
    std::vector<QUuid> newCues(std::size_t before) const
    {
        std::vector<QUuid> ids;
        for (const Cue& cue : project().cues) {
            if (cue.id != uuid(1) && cue.id != uuid(2)) {
                ids.push_back(cue.id);
            }
        }
        EXPECT_EQ(ids.size(), project().cues.size() - before);
        return ids;
    }

    void mouse(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, QPointF(point), QPointF(chart().viewport()->mapToGlobal(point)), button, buttons,
            modifiers);
        // Marks the event as coming from the window system, as a real mouse event would. It goes
        // to notify() directly because sendEvent() would clear that mark again.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(chart().viewport(), &event);
    }

    // The order matters: the store needs the folder's path, the settings need the store, and the
    // engine needs the scheduler and the audio output. The window refers to the project, engine
    // and settings, so it stands last and is destroyed first.
    QTemporaryDir folder;
    test::FakeWebArchiveUnpacker unpacker;
    QSettingsStore store{folder.filePath(u("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    std::unique_ptr<OpenProject> open;
    std::unique_ptr<ControlWindow> window;
};

TEST_F(TimelineDropTest, AVideoAndABrokenFileOnAnOutputLaneMakeOneSelectedCueAndOneAlertLine)
{
    QSignalSpy writes(open.get(), &OpenProject::projectChanged);
    const auto data = files({file("clip.mp4"), file("Notizen.txt")});
    // One usable file is enough for the drop to be accepted; the other only adds its line to the
    // alert.
    EXPECT_TRUE(drop(*data, lanePoint(20.0, 0)));
    const std::vector<QUuid> made = newCues(2);
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(project().medium(*project().cue(made[0])->mediumID)->displayName, u("clip.mp4"));
    EXPECT_EQ(project().cue(made[0])->outputID, project().outputs.front().id);
    EXPECT_EQ(panel().selection(), QSet<QUuid>{made[0]});
    EXPECT_EQ(window->cueList()->selection(), QSet<QUuid>{made[0]});
    ASSERT_EQ(panel().importAlert()->messages().size(), 1);
    EXPECT_TRUE(panel().importAlert()->messages().front().contains(u("Notizen.txt")));
    EXPECT_EQ(writes.count(), 1); // one undo step
    // The next dry run shows the new cue where it was dropped.
    ASSERT_NE(panel().timeline().bar(made[0]), nullptr);
    EXPECT_EQ(panel().timeline().bar(made[0])->appear, 20.0);
}

TEST_F(TimelineDropTest, ASoundFileAloneOnAnOutputLaneOnlyJoinsTheMedia)
{
    // A selection is made first so that the test can tell an untouched selection from a cleared
    // one.
    panel().setSelection({uuid(1)});
    const std::size_t media = project().media.size();
    const auto data = files({file("jingle.wav")});
    // Reported as not accepted because no cue came of it, yet the medium is added and no alert
    // line appears.
    EXPECT_FALSE(drop(*data, lanePoint(20.0, 0)));
    EXPECT_EQ(project().cues.size(), 2U);
    ASSERT_EQ(project().media.size(), media + 1);
    EXPECT_EQ(project().media.back().displayName, u("jingle.wav"));
    EXPECT_TRUE(panel().importAlert()->messages().isEmpty());
    EXPECT_EQ(panel().selection(), QSet<QUuid>{uuid(1)});
}

TEST_F(TimelineDropTest, AReferencedSoundOnTheSoundLaneComesUpAtTheDropTime)
{
    QSignalSpy writes(open.get(), &OpenProject::projectChanged);
    const std::unique_ptr<QMimeData> data(mediumReferenceMimeData(uuid(102)));
    // The sound lane is the last one, after the outputs.
    const std::size_t sound = chart().timelineLayout().lanes.size() - 1;
    EXPECT_TRUE(drop(*data, lanePoint(12.5, sound)));
    const std::vector<QUuid> made = newCues(2);
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(writes.count(), 1);
    // A reference reuses the medium already in the project, so the count stays at two.
    EXPECT_EQ(project().media.size(), 2U);
    ASSERT_NE(panel().timeline().bar(made[0]), nullptr);
    EXPECT_DOUBLE_EQ(*panel().timeline().bar(made[0])->appear, 12.5);
    EXPECT_EQ(panel().selection(), QSet<QUuid>{made[0]});
}

TEST_F(TimelineDropTest, AnUnknownPayloadIsRefusedWithoutChange)
{
    QSignalSpy writes(open.get(), &OpenProject::projectChanged);
    QMimeData text;
    // The text equals the name of a file used for the project's media, and plain text must still
    // not count as a reference to it.
    text.setText(u("still.png"));
    EXPECT_FALSE(drop(text, lanePoint(20.0, 0)));
    // A reference to a medium the project does not have is no better.
    const std::unique_ptr<QMimeData> unknown(mediumReferenceMimeData(uuid(999)));
    EXPECT_FALSE(drop(*unknown, lanePoint(20.0, 0)));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(project().cues.size(), 2U);
}

TEST_F(TimelineDropTest, ADraggedBarMovesItsCueInOneStepAndTheNextDryRunShowsIt)
{
    QSignalSpy writes(open.get(), &OpenProject::projectChanged);
    // The bar is copied because the timeline is computed anew after the drag, and a pointer into
    // the old one could dangle.
    const TimelineBar bar = *panel().timeline().bar(uuid(2));
    const double from = bar.appear.value_or(bar.start);
    const QRectF rect = *chart().itemRect(bar.id());
    // Grabs the bar 3 pixels right of where the cue appears, clear of its edge.
    const QPoint start = chart().viewportPoint({chart().scale().x(from) + 3.0, rect.center().y()}).toPoint();
    // Two and a half seconds later, with the snapping off.
    const int pixels = int(std::lround(2.5 * chart().scale().width / chart().scale().length));
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    // Moving in two steps imitates a real drag. During a move no button changes, so it is NoButton
    // while the left one stays in the held set; the release has it the other way round.
    mouse(QEvent::MouseMove, start + QPoint(pixels / 2, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    mouse(QEvent::MouseMove, start + QPoint(pixels, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(panel().selection(), QSet<QUuid>{uuid(2)});
    // Dragging selects the cue at once but leaves the project alone until the button is released,
    // which keeps the whole drag one write.
    EXPECT_EQ(writes.count(), 0);
    mouse(QEvent::MouseButtonRelease, start + QPoint(pixels, 0), Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(writes.count(), 1);
    // The move is stored as the cue's wait, and the new dry run then puts the bar the same 2.5
    // seconds later.
    EXPECT_DOUBLE_EQ(project().cue(uuid(2))->wait, 2.5);
    EXPECT_DOUBLE_EQ(*panel().timeline().bar(uuid(2))->appear, from + 2.5);
    EXPECT_FALSE(panel().highlightedCueID());
}

} // namespace
} // namespace vorlane
