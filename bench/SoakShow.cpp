// Writes the show the soak run plays for hours, and the machine settings that
// let its one tablet in: a project package folder whose media the soak script
// has already put into its "Media" folder, and the remote switched on with one
// paired device whose token the script chose.
//
//   vorlane-soak-show PACKAGE TOKEN LIVE_URL SCHEDULE_MINUTE
//
// The settings go where the program reads them (XDG_CONFIG_HOME), so the
// script runs this with the same private folders as the program.

#include "Foundation/Json.h"
#include "Model/Layer.h"
#include "Model/Project.h"
#include "Remote/PairedDevice.h"
#include "Remote/PairingStorage.h"
#include "Remote/RemotePairing.h"
#include "Storage/ProjectCodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <cstdio>
#include <vector>

using namespace vorlane;

namespace {

// The loop's own parts: the soak script plans the pass length from these, so
// they are printed for it rather than kept twice.
constexpr double videoSeconds = 2.0;
constexpr double stillSeconds = 1.0;
constexpr double pageSeconds = 2.0;
constexpr double soundSeconds = 2.0;
constexpr double crossfadeSeconds = 0.5;

Medium medium(Medium::Kind kind, const QString& fileName, const QString& name)
{
    return Medium{QUuid::createUuid(), kind, fileName, name};
}

Layer animated(Layer layer, LayerAnimation::Entrance entrance, LayerAnimation::Effect effect)
{
    layer.animation.entrance = entrance;
    layer.animation.duration = 0.5;
    layer.animation.effect = effect;
    layer.animation.effectPeriod = 1.0;
    return layer;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vorlane"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fputs("Aufruf: vorlane-soak-show PAKET TOKEN LIVE-URL MINUTE-DES-TAGES\n", stderr);
        return 2;
    }
    const QString package = args[1];
    const QString token = args[2];
    const QUrl liveURL(args[3]);
    const qint64 scheduleMinute = args[4].toLongLong();

    Project project;
    const QUuid outputID = project.outputs.front().id;
    const Medium videos[] = {medium(Medium::Kind::video, QStringLiteral("video-1.mkv"), QStringLiteral("Video 1")),
        medium(Medium::Kind::video, QStringLiteral("video-2.mkv"), QStringLiteral("Video 2")),
        medium(Medium::Kind::video, QStringLiteral("video-3.mkv"), QStringLiteral("Video 3"))};
    const Medium still = medium(Medium::Kind::image, QStringLiteral("bild.png"), QStringLiteral("Bild"));
    const Medium sound = medium(Medium::Kind::audio, QStringLiteral("ton.wav"), QStringLiteral("Ton"));
    Medium stored = medium(Medium::Kind::web, QStringLiteral("seite"), QStringLiteral("Seite"));
    stored.web = WebPage{WebPage::Package{QStringLiteral("index.html")}};
    Medium live = medium(Medium::Kind::web, QString(), QStringLiteral("Live"));
    live.web = WebPage{WebPage::Live{liveURL}};
    for (const Medium& each : videos) {
        project.media.push_back(each);
    }
    project.media.insert(project.media.end(), {still, sound, stored, live});

    auto add = [&](const std::optional<QUuid>& mediumID, const QString& name) -> Cue& {
        Cue cue(QUuid::createUuid(), QString::number(project.cues.size() + 1), mediumID, outputID);
        cue.name = name;
        cue.followAction = FollowAction::followOnEnd;
        project.cues.push_back(std::move(cue));
        return project.cues.back();
    };
    // The loop: three videos, both pages, the sound, a still with its
    // layers. Inside a loop group every cue follows on its end, one after the
    // other, so the pass is the sum of their lengths; the group's crossfade is
    // only the pictures' transition. The order lets the program prepare each
    // cue that needs it while the one before plays: the engine names the cue
    // after the picture on the output as the one that comes next, so the
    // sound (which puts no picture up) stands before the still, which needs
    // no preparing, and the pages (which wait for their load) and the first
    // video come after a picture.
    for (const Medium& each : videos) {
        add(each.id, each.displayName);
    }
    project.cues[0].layers = {animated(Layer::text(QStringLiteral("Dauerlauf")), LayerAnimation::Entrance::fade,
        LayerAnimation::Effect::pulse)};
    Cue& storedCue = add(stored.id, QStringLiteral("Seite"));
    storedCue.stillDuration = pageSeconds;
    Cue& liveCue = add(live.id, QStringLiteral("Live"));
    liveCue.stillDuration = pageSeconds;
    Cue& soundCue = add(sound.id, QStringLiteral("Ton"));
    soundCue.outputID.reset();
    Cue& stillCue = add(still.id, QStringLiteral("Bild"));
    stillCue.stillDuration = stillSeconds;
    stillCue.layers = {Layer::clock(ClockStyle{}), Layer::qrCode(QStringLiteral("https://example.com/stand")),
        animated(Layer::text(QStringLiteral("Willkommen")), LayerAnimation::Entrance::slideUp,
            LayerAnimation::Effect::blink)};
    const QUuid firstID = project.cues.front().id;
    const QUuid lastID = project.cues.back().id;

    CueGroup group = CueGroup::empty(QUuid::createUuid(), QStringLiteral("Dauerschleife"));
    group.firstCueID = firstID;
    group.lastCueID = lastID;
    group.mode = CueGroup::Loop{};
    group.crossfade = crossfadeSeconds;
    project.groups = {group};

    // Outside the loop: a fade of the sound that a time of day starts, so the
    // schedule fires while the loop plays and must not shift it.
    Cue& fade = add(std::nullopt, QStringLiteral("Ton leiser"));
    fade.outputID.reset();
    FadeAction action;
    action.targetCueID = soundCue.id;
    action.volume = 0.5;
    action.duration = 1.0;
    fade.action = CueAction{action};
    fade.schedule = CueSchedule(scheduleMinute);

    QFile file(package + QStringLiteral("/project.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ProjectCodec::encode(project)) < 0 || !file.flush()) {
        std::fprintf(stderr, "Projekt nicht geschrieben: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    file.close();

    PairedDevice device{QUuid::createUuid(), QStringLiteral("Dauerlauf-Tablet"), RemotePairing::tokenDigest(token),
        double(QDateTime::currentSecsSinceEpoch())};
    SettingsPairingStorage pairing;
    if (!pairing.save(jsonBytesCompact(toJsonValue(std::vector<PairedDevice>{device})))) {
        std::fputs("Kopplung nicht gespeichert\n", stderr);
        return 1;
    }
    QSettings settings;
    settings.setValue(QStringLiteral("isRemoteEnabled"), true);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        std::fputs("Einstellungen nicht gespeichert\n", stderr);
        return 1;
    }
    // What the script plans with: the id of the loop's first cue, the
    // lengths of the cues of a pass in their order, the group's crossfade.
    std::printf("first=%s\n", qPrintable(firstID.toString(QUuid::WithoutBraces)));
    std::printf("lengths=%g,%g,%g,%g,%g,%g,%g\n", videoSeconds, videoSeconds, videoSeconds, pageSeconds, pageSeconds,
        soundSeconds, stillSeconds);
    std::printf("crossfade=%g\n", crossfadeSeconds);
    return 0;
}
