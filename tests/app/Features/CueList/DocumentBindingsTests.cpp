/*
 * Checks that the cue and group bindings read and write through a whole-document binding, and that
 * the media length lookups tell a known length, no length and a failure apart. The binding tests
 * keep a document in memory and count writes, so a write to a missing id shows up as an extra
 * count. The length tests share a temporary package folder whose cues 1 to 7 each stand for one
 * case. Measuring goes on after the call that starts it, so those tests start it, wait for the
 * change signal and only then ask for the failure. The last test compares the per-list lookup with
 * the single lookup for every cue.
 */
#include "Features/CueList/DocumentBindings.h"

#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// A document kept in the test, bound as the control window binds its own.
struct HeldDocument {
    // Both lambdas capture this, so the holder must outlive each binding made from it and must not
    // be moved meanwhile. A set replaces the whole document and raises writes by one, which lets a
    // test tell no write from a write of equal content.
    DocumentBinding binding()
    {
        return DocumentBinding{[this]() -> const ProjectDocument& { return document; },
            [this](ProjectDocument written) {
                document = std::move(written);
                ++writes;
            }};
    }
    ProjectDocument document;
    int writes = 0;
};

TEST(CueBindingTest, ReadsTheCueOrAPlaceholderAndWritesOnlyAnExistingCue)
{
    HeldDocument held;
    held.document.project = test::withCues({1, 2});
    // Cues stand in the order given, so cue 2 is at index 1.
    held.document.project.cues[1].name = QStringLiteral("Zwei");

    const Binding<Cue> two = cueBinding(held.binding(), uuid(2));
    EXPECT_EQ(two.get().name, QStringLiteral("Zwei"));
    // get hands out a value to edit; the document changes only when set is called with the copy.
    Cue changed = two.get();
    changed.wait = 4;
    two.set(changed);
    EXPECT_EQ(held.writes, 1);
    EXPECT_EQ(held.document.project.cues[1].wait, 4.0);

    // No cue has id 9, so get must make up a cue that carries the asked id and is otherwise empty.
    const Binding<Cue> gone = cueBinding(held.binding(), uuid(9));
    const Cue placeholder = gone.get();
    EXPECT_EQ(placeholder.id, uuid(9));
    EXPECT_EQ(placeholder.number, QString());
    EXPECT_EQ(placeholder.mediumID, std::nullopt);
    EXPECT_EQ(placeholder.outputID, std::nullopt);
    const Project before = held.document.project;
    // The written value has id 2 while the binding is for id 9. Neither may lead to a change: cue
    // 2 is not the bound cue, and cue 9 must not be created.
    gone.set(changed);
    EXPECT_EQ(held.writes, 1);
    EXPECT_EQ(held.document.project, before);
}

TEST(GroupBindingTest, ReplacesOnlyTheFirstGroupWithTheIdAndNeverWritesAMissingOne)
{
    HeldDocument held;
    held.document.project = test::withCues({1, 2, 3, 4});
    // A damaged file may hold one id twice; only the first is the group.
    CueGroup first = test::group(20, 1, 2);
    CueGroup twin = test::group(20, 3, 4);
    twin.name = QStringLiteral("Zwilling");
    // Order matters: the binding is expected to take index 0 and leave index 1 alone, although
    // both carry id 20.
    held.document.project.groups = {first, twin};

    const Binding<CueGroup> group = groupBinding(held.binding(), uuid(20));
    EXPECT_EQ(group.get(), first);
    CueGroup changed = group.get();
    changed.name = QStringLiteral("Schleife");
    changed.isShuffled = true;
    group.set(changed);
    EXPECT_EQ(held.writes, 1);
    // Fatal, because the next two lines index both groups.
    ASSERT_EQ(held.document.project.groups.size(), 2u);
    EXPECT_EQ(held.document.project.groups[0], changed);
    EXPECT_EQ(held.document.project.groups[1], twin);

    const Binding<CueGroup> gone = groupBinding(held.binding(), uuid(21));
    const CueGroup placeholder = gone.get();
    EXPECT_EQ(placeholder.id, uuid(21));
    EXPECT_EQ(placeholder.name, QString());
    // The placeholder has no range, so it is empty, yet it has the defaults checked below: loop
    // mode, a crossfade of 0.5 and both flags off.
    EXPECT_TRUE(placeholder.isEmpty());
    EXPECT_EQ(placeholder.mode.value(), CueGroup::Mode(CueGroup::Loop{}));
    EXPECT_DOUBLE_EQ(placeholder.crossfade, 0.5);
    EXPECT_FALSE(placeholder.isCollapsed);
    EXPECT_FALSE(placeholder.isShuffled);
    gone.set(changed);
    EXPECT_EQ(held.writes, 1);
}

class MediaLengthOfCueTest : public ::testing::Test {
protected:
    // A failed assertion here is fatal, and the test body is then not run, so the tests can rely
    // on the folder and its files.
    void SetUp() override
    {
        ASSERT_TRUE(package.isValid());
        ASSERT_TRUE(QDir(package.path()).mkpath(QStringLiteral("Media")));
        // Only these two files exist. The sound weg.wav is named by a medium below but never
        // written, which makes it the missing file. The content is no video, so a length for
        // clip.mp4 can only come from one set by hand.
        for (const char* name : {"broken.mp4", "clip.mp4"}) {
            QFile file(package.filePath(QStringLiteral("Media/") + QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a video");
        }

        auto file = [](int n, Medium::Kind kind, const char* name) {
            Medium medium = test::medium(n, kind);
            medium.fileName = QString::fromUtf8(name);
            return medium;
        };
        document.project = test::withCues({1, 2, 3, 4, 5, 6, 7});
        document.project.media = {file(10, Medium::Kind::video, "clip.mp4"), file(11, Medium::Kind::image, "bild.png"),
            file(12, Medium::Kind::web, "seite"), file(13, Medium::Kind::video, "broken.mp4"),
            file(14, Medium::Kind::audio, "weg.wav")};
        // Index i belongs to cue i + 1: cue 1 gets medium 10 and cue 6 gets 99, which is not in
        // the media list. Cue 7 is left out and keeps no medium.
        const int media[] = {10, 11, 12, 13, 14, 99};
        for (int i = 0; i < 6; ++i) {
            document.project.cues[std::size_t(i)].mediumID = uuid(media[i]);
        }
    }

    // The lookup result is dereferenced unchecked, so n must be a cue of the document. The
    // reference points into the document and should not be kept across a change to its cues.
    const Cue& cue(int n) const { return *document.project.cue(uuid(n)); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(package.filePath(QStringLiteral("Media/") + name)); }

    QTemporaryDir package;
    ProjectDocument document;
};

TEST_F(MediaLengthOfCueTest, OnlyPlayedMediaHaveALengthAndFailuresAreTold)
{
    // Every file the loader is asked about has no length.
    MediaLengths lengths([](const QUrl&, const CancelToken&) { return std::optional<double>(); });
    // Storing the length beforehand answers cue 1 without the loader, which would report none.
    lengths.setLengths({{url("clip.mp4"), 42.0}});
    const std::optional<QString> path = package.path();

    EXPECT_EQ(mediaLength(cue(1), document, path, lengths), 42.0);
    EXPECT_EQ(mediaLength(cue(2), document, path, lengths), std::nullopt); // a still
    EXPECT_EQ(mediaLength(cue(3), document, path, lengths), std::nullopt); // a web page is still too
    EXPECT_EQ(mediaLength(cue(6), document, path, lengths), std::nullopt); // the medium is gone
    EXPECT_EQ(mediaLength(cue(7), document, path, lengths), std::nullopt); // no medium
    // Proves that none of the five calls above started a measurement, not merely that they
    // returned the right value.
    EXPECT_EQ(lengths.measurementCount(), 0);

    // Created before the calls that start measuring, so that no signal can slip by before the loop
    // below waits.
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    // The first request for an unknown file returns nothing at once and starts the measurement.
    EXPECT_EQ(mediaLength(cue(4), document, path, lengths), std::nullopt);
    EXPECT_EQ(mediaLength(cue(5), document, path, lengths), std::nullopt);
    // Being measured is no failure.
    EXPECT_EQ(mediaLengthFailure(cue(4), document, path, lengths), std::nullopt);
    // A signal may come for another file, so the state is read again after each one. Five seconds
    // without a signal end the test instead of hanging it.
    while (lengths.state(url("broken.mp4")) == MediaLengthState::measuring) {
        ASSERT_TRUE(changes.wait(5000));
    }
    // broken.mp4 exists but gives no length, hence unreadable; weg.wav is not on disk, hence
    // missing.
    EXPECT_EQ(mediaLengthFailure(cue(4), document, path, lengths), MediaLengthState::unreadable);
    EXPECT_EQ(mediaLengthFailure(cue(5), document, path, lengths), MediaLengthState::missing);
    EXPECT_EQ(mediaLengthFailure(cue(1), document, path, lengths), std::nullopt);
    EXPECT_EQ(mediaLengthFailure(cue(2), document, path, lengths), std::nullopt);
    EXPECT_EQ(mediaLengthFailure(cue(7), document, path, lengths), std::nullopt);
}

TEST_F(MediaLengthOfCueTest, AListAsksTheSameForEveryCueWithEachFileFoundOnce)
{
    // A second medium under the id of the first: the project's lookup finds the first.
    Medium twin = document.project.media.front();
    twin.fileName = QStringLiteral("broken.mp4");
    document.project.media.push_back(twin);
    // Cue 8 is a copy of cue 1 with its own id, so two cues share medium 10 and the list must
    // serve both from one file.
    document.project.cues.push_back(cue(1));
    document.project.cues.back().id = uuid(8);
    MediaLengths lengths([](const QUrl&, const CancelToken&) { return std::optional<double>(); });
    lengths.setLengths({{url("clip.mp4"), 42.0}});
    const std::optional<QString> path = package.path();
    QSignalSpy changes(&lengths, &MediaLengths::lengthsChanged);
    // Called only to start the measurements; the results are compared once both files have left
    // the measuring state.
    mediaLength(cue(4), document, path, lengths);
    mediaLength(cue(5), document, path, lengths);
    while (lengths.state(url("broken.mp4")) == MediaLengthState::measuring
        || lengths.state(url("weg.wav")) == MediaLengthState::measuring) {
        ASSERT_TRUE(changes.wait(5000));
    }

    // Made after the media and cues have been changed, so that it is built from the final project,
    // twin included.
    MediaLengthFiles files(document, path);
    for (const Cue& each : document.project.cues) {
        SCOPED_TRACE(each.number.toStdString());
        EXPECT_EQ(files.length(each, lengths), mediaLength(each, document, path, lengths));
        EXPECT_EQ(files.failure(each, lengths), mediaLengthFailure(each, document, path, lengths));
    }
    // Fixed values guard against both lookups being wrong in the same way. Had the twin won, cues
    // 1 and 8 would point to broken.mp4 and have no length.
    EXPECT_EQ(files.length(cue(1), lengths), 42.0);
    EXPECT_EQ(files.length(cue(8), lengths), 42.0);
    EXPECT_EQ(files.failure(cue(4), lengths), MediaLengthState::unreadable);
    EXPECT_EQ(files.failure(cue(5), lengths), MediaLengthState::missing);
}

} // namespace
} // namespace vorlane
