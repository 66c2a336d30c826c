/*
 * Builds an example project of two pictures in a looping cue group and stores it once in a given
 * folder. The project is put together in memory in a fixed order: cues need the ids of the output
 * and the media, and the group needs those of the cues. Storing it first recovers an interrupted
 * save, then returns an item already at the path, and only otherwise builds and writes the
 * package.
 */
#include "Storage/SampleProject.h"

#include "Foundation/FileError.h"
#include "Foundation/Tr.h"
#include "Model/Layer.h"
#include "Storage/FileReplacement.h"

#include <QDir>
#include <QUuid>

namespace vorlane::SampleProject {
namespace {

constexpr double stillDuration = 6.0;
constexpr double crossfade = 1.0;

LayerAnimation animation(LayerAnimation::Entrance entrance, double delay, double duration, LayerAnimation::Effect effect,
                         double effectPeriod)
{
    LayerAnimation result;
    result.entrance = entrance;
    result.delay = delay;
    result.duration = duration;
    result.effect = effect;
    result.effectPeriod = effectPeriod;
    return result;
}

Layer logoLayer()
{
    Layer layer = Layer::logo();
    layer.position = RelativePoint{0.5, 0.18};
    layer.width = 0.35;
    layer.animation = animation(LayerAnimation::Entrance::slideDown, 0.0, 1.0, LayerAnimation::Effect::none, 1.0);
    return layer;
}

Layer welcomeText()
{
    Layer layer = Layer::text(vtr("Willkommen an unserem Stand"));
    layer.position = RelativePoint{0.5, 0.82};
    // The delay of 1.0 equals the logo's delay plus duration (0.0 + 1.0), so the text starts to
    // fade in when the logo has arrived.
    layer.animation = animation(LayerAnimation::Entrance::fade, 1.0, 1.0, LayerAnimation::Effect::none, 1.0);
    return layer;
}

Layer nextShowText()
{
    Layer layer = Layer::text(vtr("Nächster Auftritt um 15 Uhr"));
    layer.position = RelativePoint{0.5, 0.8};
    // Delay and duration add up to 2.0 (0.5 + 1.5), well within the 6.0 the still is shown.
    layer.animation = animation(LayerAnimation::Entrance::typewriter, 0.5, 1.5, LayerAnimation::Effect::pulse, 2.0);
    // With get_if, a layer whose content is no text would just go without the background instead
    // of throwing.
    if (auto* text = std::get_if<Layer::Text>(&layer.content)) {
        text->style.background = RGBAColor{0.93, 0.11, 0.15, 0.9};
    }
    return layer;
}

} // namespace

ProjectPackage::Contents make(const Bundle& bundle)
{
    ProjectPackage::Contents contents;
    Project& project = contents.project;
    project.outputs = {OutputDefinition::numbered(1)};
    const QUuid outputID = project.outputs.front().id;

    for (const char* name : {"beispiel-buehne", "beispiel-lounge"}) {
        const QString resource = QString::fromLatin1(name);
        const QString extension = QStringLiteral("jpg");
        // An empty Bundle is treated like a missing picture, since calling an empty std::function
        // would throw bad_function_call instead of FileError.
        const std::optional<QByteArray> bytes = bundle ? bundle(resource, extension) : std::nullopt;
        if (!bytes) {
            throw FileError(FileError::Kind::notFound, resource + QLatin1Char('.') + extension);
        }
        project.media.push_back(contents.media.add(*bytes, resource + QLatin1Char('.') + extension, Medium::Kind::image));
    }

    for (const Medium& medium : project.media) {
        // The number comes from the cues added so far, so the first cue is "1" and the second "2".
        Cue cue(QUuid::createUuid(), QString::number(project.cues.size() + 1), medium.id, outputID);
        cue.stillDuration = stillDuration;
        cue.followAction = FollowAction::followOnEnd;
        project.cues.push_back(std::move(cue));
    }
    // Both indices exist: the loop over the names adds one medium per name or throws, and every
    // medium gave one cue. Dropping a name from that list would break the accesses here and in the
    // group.
    project.cues[0].layers = {logoLayer(), welcomeText()};
    project.cues[1].layers = {nextShowText()};

    CueGroup group = CueGroup::empty(QUuid::createUuid(), vtr("Beispiel-Loop"));
    group.firstCueID = project.cues[0].id;
    group.lastCueID = project.cues[1].id;
    group.mode = CueGroup::Loop{};
    group.crossfade = crossfade;
    project.groups = {group};
    return contents;
}

QString ensure(const QString& folder, const Bundle& bundle)
{
    const QString package = QDir(folder).filePath(QString(fileName));
    // After an interrupted save the operator's example is the aside copy; it
    // must come back rather than be written over by a fresh example.
    FileReplacement::recover(package);
    if (FileReplacement::itemExists(package)) {
        return package;
    }
    // A missing picture throws here, before anything of the new package is written.
    const ProjectPackage::Contents contents = make(bundle);
    // No original is named for linking, because nothing is at the path yet.
    ProjectPackage::write(contents.project, contents.media, std::nullopt)->write(package, PortableFileWrapper::atomic);
    return package;
}

} // namespace vorlane::SampleProject
