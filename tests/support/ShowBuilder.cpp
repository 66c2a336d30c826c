/*
 * Fills one CueShow by name: the cue methods go through add, which derives the id and appends the
 * cue, then set duration and ending on the stored cue through the reference it returns. Since an
 * id depends on nothing but its name, group can look its ends up again, so both cues must be added
 * before the group.
 */
#include "support/ShowBuilder.h"

namespace vorlane::test {

QUuid testID(const QString& name)
{
    static const QUuid space = QUuid::fromString(QStringLiteral("6f1c2a3e-5b7d-4e8f-9a0b-1c2d3e4f5a6b"));
    // A version 5 UUID is a hash of namespace and name, so separate builders and test runs agree
    // on ids without sharing any state.
    return QUuid::createUuidV5(space, name);
}

ShowBuilder::ShowBuilder(int outputs)
{
    for (int n = 1; n <= outputs; ++n) {
        const QString name = QStringLiteral("O%1").arg(n);
        m_show.outputs.emplace_back(testID(name), name);
    }
    if (outputs > 0) {
        m_show.primaryOutputID = output(1);
    }
}

QUuid ShowBuilder::output(int number) const
{
    return testID(QStringLiteral("O%1").arg(number));
}

ShowCue& ShowBuilder::add(const QString& name, ShowCue::Content content)
{
    ShowCue cue;
    cue.id = testID(name);
    cue.content = std::move(content);
    cue.number = name;
    cue.title = name;
    // Stored before the cue is moved from. Using a name twice appends two cues with one id but
    // keeps a single entry here.
    m_names[cue.id] = name;
    m_show.cues.push_back(std::move(cue));
    return m_show.cues.back();
}

ShowCue& ShowBuilder::addMedia(const QString& name, Medium::Kind kind)
{
    Medium medium;
    medium.id = testID(QStringLiteral("medium ") + name);
    medium.kind = kind;
    medium.fileName = name + QStringLiteral(".media");
    medium.displayName = name;
    PlayableMedium item{medium, QUrl::fromLocalFile(QStringLiteral("/show/Media/") + medium.fileName)};
    ShowCue& cue = add(name, ShowCue::Media{std::move(item), {}});
    // Sound has no picture, so its output stays as ShowCue sets it by default.
    if (kind != Medium::Kind::audio) {
        cue.outputID = m_show.primaryOutputID;
    }
    return cue;
}

ShowCue& ShowBuilder::image(const QString& name, double duration)
{
    ShowCue& cue = addMedia(name, Medium::Kind::image);
    cue.duration = duration;
    return cue;
}

ShowCue& ShowBuilder::web(const QString& name, double duration)
{
    ShowCue& cue = addMedia(name, Medium::Kind::web);
    cue.duration = duration;
    return cue;
}

ShowCue& ShowBuilder::video(const QString& name, std::optional<double> duration)
{
    ShowCue& cue = addMedia(name, Medium::Kind::video);
    cue.duration = duration;
    cue.endsWithMedia = true;
    return cue;
}

ShowCue& ShowBuilder::sound(const QString& name, std::optional<double> duration)
{
    ShowCue& cue = addMedia(name, Medium::Kind::audio);
    cue.duration = duration;
    cue.endsWithMedia = true;
    return cue;
}

ShowCue& ShowBuilder::control(const QString& name, std::optional<CueAction> action)
{
    ShowCue& cue = add(name, ShowCue::Control{});
    // Read the duration before the next line moves the action away.
    cue.duration = action ? action->duration() : 0.0;
    cue.action = std::move(action);
    return cue;
}

ShowCue& ShowBuilder::missing(const QString& name)
{
    ShowCue& cue = add(name, ShowCue::Missing{});
    cue.duration = 0.0;
    return cue;
}

ShowBuilder& ShowBuilder::group(const QString& name, const QString& first, const QString& last, CueGroup::Mode mode,
    double crossfade, bool isShuffled)
{
    const auto firstIndex = m_show.index(testID(first));
    const auto lastIndex = m_show.index(testID(last));
    Q_ASSERT(firstIndex && lastIndex);
    // Stores positions, not ids; they hold because add puts new cues at the end.
    m_show.groups.push_back(ShowGroup{testID(name), {*firstIndex, *lastIndex}, mode, crossfade, isShuffled});
    return *this;
}

} // namespace vorlane::test
