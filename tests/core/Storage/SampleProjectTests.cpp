/*
 * Checks the example project that is written into a folder on first use. SampleProject::make()
 * builds the document in memory and ensure() puts it on disk, both taking their pictures from a
 * function, here pictures(), that returns bytes or nothing. The cases compare the package read
 * back through ProjectDocument, the layers built in memory, and the folder after a repeated call,
 * an interrupted save or a missing picture. Once something lies at the example's path, ensure()
 * must return that path and leave the content alone.
 */
#include "Storage/SampleProject.h"

#include "Foundation/FileError.h"
#include "Foundation/Uuid.h"
#include "Storage/FileReplacement.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectDocument.h"
#include "support/FileTree.h"
#include "support/Utf8.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::entries;
using test::readFile;
using test::snapshot;
using test::writeFile;

using test::u;

// Looks up a picture by name and extension separately, and returns no value for anything but the
// two known JPEG names. The short texts are no real pictures; they serve to recognise which one
// landed in which file.
std::optional<QByteArray> pictures(const QString& name, const QString& extension)
{
    if (extension != u("jpg")) {
        return std::nullopt;
    }
    if (name == u("beispiel-buehne")) {
        return QByteArray("stage picture");
    }
    if (name == u("beispiel-lounge")) {
        return QByteArray("lounge picture");
    }
    return std::nullopt;
}

// Sets five fields and leaves the others, such as visibleFor, at their defaults. Comparing a whole
// animation with the result therefore also checks that the example did not touch those.
LayerAnimation animation(LayerAnimation::Entrance entrance, double delay, double duration, LayerAnimation::Effect effect, double period)
{
    LayerAnimation result;
    result.entrance = entrance;
    result.delay = delay;
    result.duration = duration;
    result.effect = effect;
    result.effectPeriod = period;
    return result;
}

class SampleProjectTest : public ::testing::Test {
protected:
    // ensure() is given just the folder and picks this name itself, so the two must agree.
    QString package() const { return m_dir.filePath(u("Vorlane Beispiel.vellamoor")); }

    QTemporaryDir m_dir;
};

TEST_F(SampleProjectTest, WritesTheExamplePackageOnce)
{
    EXPECT_EQ(SampleProject::ensure(m_dir.path(), pictures), package());
    EXPECT_EQ(entries(m_dir.path()), QStringList{u("Vorlane Beispiel.vellamoor")});
    EXPECT_EQ(entries(package()), (QStringList{u("Media"), u("project.json")}));
    EXPECT_EQ(ProjectCodec::schemaVersion(readFile(package() + u("/project.json"))), 2);

    // Reads the package back from disk, so the checks below cover writing and decoding as well as
    // the content.
    const ProjectDocument example = ProjectDocument::open(package());
    const Project& project = example.project;
    // Fatal checks, because the lists are indexed below and a shorter one would be read past its
    // end.
    ASSERT_EQ(project.media.size(), 2u);
    ASSERT_EQ(project.cues.size(), 2u);
    ASSERT_EQ(project.groups.size(), 1u);
    ASSERT_EQ(project.outputs.size(), 1u);
    const char* names[] = {"beispiel-buehne.jpg", "beispiel-lounge.jpg"};
    const char* contents[] = {"stage picture", "lounge picture"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Medium& medium = project.media[i];
        EXPECT_EQ(medium.kind, Medium::Kind::image);
        EXPECT_EQ(medium.displayName, u(names[i]));
        EXPECT_EQ(medium.fileName, uuidText(medium.id) + u(".jpg"));
        EXPECT_EQ(readFile(package() + u("/Media/") + medium.fileName), QByteArray(contents[i]));

        const Cue& cue = project.cues[i];
        // Cue numbers are text and start at 1: index 0 gives "1".
        EXPECT_EQ(cue.number, QString::number(i + 1));
        EXPECT_EQ(cue.mediumID, medium.id);
        EXPECT_EQ(cue.outputID, project.outputs[0].id);
        EXPECT_EQ(cue.stillDuration, 6.0);
        EXPECT_EQ(cue.followAction, FollowAction::followOnEnd);
        EXPECT_TRUE(cue.name.isEmpty());
        EXPECT_EQ(cue.outPoint, std::nullopt);
        EXPECT_EQ(cue.action, std::nullopt);
    }

    const CueGroup& group = project.groups[0];
    EXPECT_EQ(group.name, u("Beispiel-Loop"));
    // The group spans the cues by their ids, from the first to the last, so with two cues it
    // covers both.
    EXPECT_EQ(group.firstCueID, project.cues[0].id);
    EXPECT_EQ(group.lastCueID, project.cues[1].id);
    EXPECT_EQ(group.mode.value(), CueGroup::Mode(CueGroup::Loop{}));
    EXPECT_EQ(group.crossfade, 1.0);
    EXPECT_FALSE(group.isCollapsed);
    EXPECT_FALSE(group.isShuffled);
}

TEST_F(SampleProjectTest, TheLayersOfTheExample)
{
    // Built in memory without writing a package.
    const Project project = SampleProject::make(pictures).project;
    const std::vector<SharedLayer>& first = project.cues[0].layers;
    const std::vector<SharedLayer>& second = project.cues[1].layers;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);

    EXPECT_TRUE(std::holds_alternative<Layer::Logo>(first[0]->content));
    EXPECT_EQ(first[0]->position, (RelativePoint{0.5, 0.18}));
    EXPECT_EQ(first[0]->width, 0.35);
    EXPECT_EQ(first[0]->animation, animation(LayerAnimation::Entrance::slideDown, 0.0, 1.0, LayerAnimation::Effect::none, 1.0));

    Layer welcome = Layer::text(u("Willkommen an unserem Stand"));
    // The id is taken from the layer under test, as a separately built one has its own. All other
    // fields must match, including the defaults of Layer::text() that are not set here.
    welcome.id = first[1]->id;
    welcome.position = RelativePoint{0.5, 0.82};
    welcome.animation = animation(LayerAnimation::Entrance::fade, 1.0, 1.0, LayerAnimation::Effect::none, 1.0);
    EXPECT_EQ(first[1], welcome);

    Layer nextShow = Layer::text(u("Nächster Auftritt um 15 Uhr"));
    nextShow.id = second[0]->id;
    nextShow.position = RelativePoint{0.5, 0.8};
    nextShow.animation = animation(LayerAnimation::Entrance::typewriter, 0.5, 1.5, LayerAnimation::Effect::pulse, 2.0);
    // The background belongs to the text style inside the content variant; std::get would throw if
    // the layer held something other than text.
    std::get<Layer::Text>(nextShow.content).style.background = RGBAColor{0.93, 0.11, 0.15, 0.9};
    EXPECT_EQ(second[0], nextShow);
    EXPECT_EQ(second[0]->animation.visibleFor, std::nullopt);
}

TEST_F(SampleProjectTest, AnythingAtThePathIsLeftAsItIs)
{
    SampleProject::ensure(m_dir.path(), pictures);
    ProjectDocument changed = ProjectDocument::open(package());
    changed.project.cues[0].name = u("Eigener Name");
    changed.save(package());
    // Taken after the operator's change, so it differs from a freshly written example and would
    // expose a rewrite.
    const auto before = snapshot(package());
    EXPECT_EQ(SampleProject::ensure(m_dir.path(), pictures), package());
    EXPECT_EQ(snapshot(package()), before);

    // The operator's example is the aside copy after an interrupted save.
    writeFile(m_dir.filePath(u("new/project.json")), "{}");
    // The callback throws at the first step reported, when the package has been moved aside and
    // nothing lies at its path. The next ensure() must bring that copy back instead of writing a
    // new example.
    EXPECT_ANY_THROW(FileReplacement::replace(package(), m_dir.filePath(u("new")), [](FileReplacement::Step) { throw 1; }));
    SampleProject::ensure(m_dir.path(), pictures);
    EXPECT_EQ(snapshot(package()), before);

    // Even a plain file under the example's name counts as present: its path is returned and its
    // bytes stay.
    QTemporaryDir other;
    writeFile(other.filePath(u("Vorlane Beispiel.vellamoor")), "a plain file");
    EXPECT_EQ(SampleProject::ensure(other.path(), pictures), other.filePath(u("Vorlane Beispiel.vellamoor")));
    EXPECT_EQ(readFile(other.filePath(u("Vorlane Beispiel.vellamoor"))), QByteArray("a plain file"));
}

TEST_F(SampleProjectTest, AMissingPictureWritesNothing)
{
    // The stage picture is still delivered and just the second one is missing, so ensure() must
    // not have begun to write when it notices.
    const SampleProject::Bundle withoutLounge = [](const QString& name, const QString& extension) {
        return name == u("beispiel-lounge") ? std::nullopt : pictures(name, extension);
    };
    try {
        SampleProject::ensure(m_dir.path(), withoutLounge);
        FAIL() << "written";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::notFound);
    }
    // Not even an empty folder or a temporary item may remain.
    EXPECT_TRUE(entries(m_dir.path()).isEmpty());
}

} // namespace
} // namespace vorlane
