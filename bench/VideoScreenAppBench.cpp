// Video as the audience sees and hears it: a video whose every picture shows
// its number as bars (and whose sound spells the same number) plays through
// the real engine into a real output window; after every swap of the window
// the X server is asked which picture it holds, and the sound server's
// monitor is recorded from outside. Run by bench/video-screen-bench.sh, which
// starts a private X server and sound server; a condition is one of
//   0 quiet,
//   1 under load: one busy loop per core, in processes of their own,
//   2 the sound server stopped (SIGSTOP) for 5 s, then continued.
// Figures (ms unless named otherwise):
// - VideoScreenFirstPicture: GO → first picture on the screen, which picture
//   that was (the in point is picture 100), when the in point showed, and
//   how far the pictures after it lagged behind a clock started at GO; with
//   the video opened ahead (its cue under the playhead) and not.
// - VideoScreenSeams: a loop group plays a range of 50 pictures (100 … 149)
//   per pass: one cue looping, two cues taking turns, two cues with a 0.5 s
//   crossfade. The longest time no new picture came; at each seam the wait
//   for the next pass's first picture or that picture's own standing still,
//   whichever is longer; pictures of a range never shown, the first picture
//   of later passes, the darkest moment against the darker of both
//   pictures, the lag of the pictures behind a clock started by each pass's
//   first, and how long a pass took (its range is 2 s). With a cross-fade
//   the first cue fades in at GO over what showed before: "go_to_fade_ms"
//   is when the fade began, "go_to_picture_ms" when its picture could first
//   be read; the darkest moment counts from the first picture at full
//   strength on, and a pass whose first few pictures were too faint to read
//   is counted as having shown its in point that many pictures earlier.
// - VideoScreenPlay: one long video with sound: holds, lag, pictures never
//   shown, sound against picture; with the sound server stopped also how
//   long after it continued the sound came back and came back in step.
// Goals (640 × 360, software OpenGL): opened ahead, the in point on the
// screen within 2 refresh intervals of GO ("goal_go_ms"); no picture held
// longer than its 40 ms plus 2 refresh intervals ("goal_hold_ms"); no picture
// of a range skipped when quiet; under load and with the sound server
// stopped, no hold over 250 ms, never more than 100 ms behind, and sound back
// within 1 s of the server continuing and then within 40 ms of its picture.
// The yardstick, run under the same condition in the same iteration: a plain
// `gst-launch-1.0 -v filesrc ! decodebin ! videoconvert ! fakesink sync=true`
// on the same file ("yardstick_…": PAUSED → pre-rolled, PLAYING → first
// picture, its holds, lag and skipped pictures); for the stopped sound
// server also with the file's sound going to that server
// ("yardstick_sound_…").

#include "VideoScreenRig.h"

#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

using bench::inFrame;
using bench::monotonicNs;
using bench::runFor;
using bench::runUntil;
using bench::ScreenRig;

enum class Condition { quiet, load, stalled };

constexpr int stallMs = 5000;

double msSince(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

// Checks what a condition needs; an error text when it cannot be made.
std::optional<QString> conditionProblem(Condition condition)
{
    if (condition == Condition::stalled && !bench::soundServerPid()) {
        return QStringLiteral("no sound server to stop: VORLANE_PULSE_PID names none (see video-screen-bench.sh)");
    }
    return std::nullopt;
}

// When the sound server was stopped and when it went on again.
using StallTimes = std::pair<qint64, qint64>;

// Lets the event loop run: for `quietMs`, or, under a stopped sound server,
// `beforeMs`, then while the server is stopped, then `afterMs`.
std::optional<StallTimes> playOn(Condition condition, int quietMs, int beforeMs, int afterMs)
{
    if (condition != Condition::stalled) {
        runFor(quietMs);
        return std::nullopt;
    }
    runFor(beforeMs);
    bench::SoundServerStall stall(*bench::soundServerPid(), stallMs);
    runUntil([&] { return stall.isOver(); }, stallMs + 5000);
    runFor(afterMs);
    return StallTimes(stall.stoppedNs(), stall.continuedNs());
}

// Readies a run: the condition can be made, the videos were made, the window
// shows and one start played. False, the benchmark skipped with the reason,
// when any of that failed.
bool setUp(benchmark::State& state, ScreenRig& rig, Condition condition, const CueShow& show,
    const QStringList& clips, const QUuid& firstCueID)
{
    std::optional<QString> problem = conditionProblem(condition);
    if (!problem && clips.contains(QString())) {
        problem = QStringLiteral("the test video could not be made");
    }
    if (!problem) {
        problem = rig.start(show);
    }
    if (problem) {
        state.SkipWithError(problem->toUtf8().constData());
        return false;
    }
    rig.warmUp(firstCueID);
    return true;
}

// The plain GStreamer pipeline on the same file under the same condition,
// its figures as counters under `prefix`.
void runYardstick(benchmark::State& state, const QString& clip, Condition condition, bool withSound,
    const std::string& prefix)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("stdbuf")).isEmpty()) {
        return;
    }
    // stdbuf: gst-launch prints through stdio, which would hold the lines
    // back in a pipe and so lose their times.
    QString description = QStringLiteral("stdbuf -oL gst-launch-1.0 -v filesrc location=FILE ! decodebin name=d "
                                         "d. ! queue ! videoconvert ! fakesink sync=true silent=false");
    if (withSound) {
        description += QStringLiteral(" d. ! queue ! audioconvert ! audioresample ! pulsesink");
    }
    QStringList command = description.split(u' ');
    command.replace(command.indexOf(QStringLiteral("location=FILE")), QStringLiteral("location=\"%1\"").arg(clip));
    bench::ChildLines launch(command);
    playOn(condition, 4000, 1500, 2500);
    const qint64 end = monotonicNs();
    const bench::LaunchFigures figures = bench::launchFigures(launch.stop(), end);
    if (figures.openMs) {
        state.counters[prefix + "open_ms"] = *figures.openMs;
    }
    if (figures.goMs) {
        state.counters[prefix + "go_ms"] = *figures.goMs;
    }
    state.counters[prefix + "hold_ms_max"] = figures.holdMaxMs;
    state.counters[prefix + "behind_ms_max"] = figures.behindMaxMs;
    state.counters[prefix + "skipped"] = figures.skipped;
}

void setGoals(benchmark::State& state, double refreshMs)
{
    state.counters["refresh_ms"] = refreshMs;
    state.counters["goal_go_ms"] = 2.0 * refreshMs;
    state.counters["goal_hold_ms"] = 40.0 + 2.0 * refreshMs;
}

void BM_VideoScreenFirstPicture(benchmark::State& state)
{
    const int height = int(state.range(0));
    const bool isAhead = state.range(1) == 1;
    const auto condition = Condition(state.range(2));
    const QString clip = bench::screenVideo(height, 0);
    test::ShowBuilder show;
    const QUuid cueID = bench::screenCue(show, QStringLiteral("V"), clip, std::nullopt).id;
    ScreenRig rig(bench::pictureSize(height));
    if (!setUp(state, rig, condition, show.show(), {clip}, cueID)) {
        return;
    }
    const int gos = condition == Condition::stalled ? 3 : 5;
    for (auto _ : state) {
        std::optional<bench::BusyLoad> load;
        if (condition == Condition::load) {
            load.emplace();
        }
        std::vector<double> toPicture;
        std::vector<double> toInPoint;
        int firstMin = 1 << 16;
        int firstMax = -1;
        int inPointFirst = 0;
        int withoutPicture = 0;
        int unshown = 0;
        double holdMax = 0.0;
        double behindGoMax = 0.0;
        for (int go = 0; go < gos; ++go) {
            rig.prepare(cueID, isAhead);
            std::optional<bench::SoundServerStall> stall;
            if (condition == Condition::stalled) {
                stall.emplace(*bench::soundServerPid(), stallMs);
                runFor(300);
            }
            rig.forget();
            const qint64 goNs = monotonicNs();
            rig.engine.start(cueID);
            runFor(2500);
            const qint64 endNs = monotonicNs();
            const std::vector<bench::ShownFrame> frames = bench::newFrames(rig.collect(), goNs, endNs);
            bench::traceFrames("first picture", frames, goNs);
            rig.engine.stopAll();
            stall.reset();
            if (frames.empty()) {
                // Counted as coming at the end of the run, at the earliest.
                toPicture.push_back(msSince(goNs, endNs));
                ++withoutPicture;
                continue;
            }
            toPicture.push_back(msSince(goNs, frames.front().ns));
            firstMin = std::min(firstMin, frames.front().number);
            firstMax = std::max(firstMax, frames.front().number);
            inPointFirst += frames.front().number == inFrame ? 1 : 0;
            for (const bench::ShownFrame& frame : frames) {
                if (frame.number == inFrame) {
                    toInPoint.push_back(msSince(goNs, frame.ns));
                    break;
                }
            }
            for (const bench::Pass& pass : bench::passes(frames)) {
                unshown += bench::unshownFrames(pass, inFrame, pass.frames.back().number);
            }
            holdMax = std::max(holdMax, bench::longestHoldMs(frames, endNs));
            for (const bench::ShownFrame& frame : frames) {
                behindGoMax = std::max(behindGoMax,
                    msSince(goNs, frame.ns) - double(frame.number - inFrame) * bench::videoFrameNs / 1e6);
            }
        }
        double sum = 0.0;
        for (double ms : toPicture) {
            sum += ms;
        }
        state.counters["gos"] = gos;
        state.counters["go_to_picture_ms"] = sum / double(toPicture.size());
        state.counters["go_to_picture_ms_max"] = *std::max_element(toPicture.begin(), toPicture.end());
        state.counters["go_to_in_point_ms_max"]
            = toInPoint.size() == size_t(gos) ? *std::max_element(toInPoint.begin(), toInPoint.end()) : -1.0;
        state.counters["in_point_first"] = inPointFirst;
        state.counters["gos_without_picture"] = withoutPicture;
        if (firstMax >= 0) {
            state.counters["first_frame_min"] = firstMin;
            state.counters["first_frame_max"] = firstMax;
        }
        state.counters["unshown_frames"] = unshown;
        state.counters["hold_ms_max"] = holdMax;
        state.counters["behind_go_ms_max"] = behindGoMax;
        setGoals(state, rig.refreshMs());
        runYardstick(state, clip, condition, false, "yardstick_");
    }
}
BENCHMARK(BM_VideoScreenFirstPicture)
    ->ArgNames({"height", "ahead", "condition"})
    ->ArgsProduct({{360, 1080}, {1, 0}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_VideoScreenSeams(benchmark::State& state)
{
    const int height = int(state.range(0));
    const int kind = int(state.range(1)); // 0 one cue, 1 two cues, 2 two cues cross-fading
    const auto condition = Condition(state.range(2));
    const double crossfade = kind == 2 ? 0.5 : 0.0;
    constexpr double outSeconds = 6.0;
    constexpr int lastFrame = 149;
    test::ShowBuilder show;
    const QString first = bench::screenVideo(height, 0);
    const QString second = kind > 0 ? bench::screenVideo(height, 1) : first;
    ShowCue& a = bench::screenCue(show, QStringLiteral("A"), first, outSeconds);
    a.followAction = FollowAction::followOnEnd;
    const QUuid cueID = a.id;
    if (kind > 0) {
        bench::screenCue(show, QStringLiteral("B"), second, outSeconds).followAction = FollowAction::followOnEnd;
    }
    show.group(QStringLiteral("G"), QStringLiteral("A"), kind > 0 ? QStringLiteral("B") : QStringLiteral("A"),
        CueGroup::Loop{}, crossfade);
    ScreenRig rig(bench::pictureSize(height));
    if (!setUp(state, rig, condition, show.show(), {first, second}, cueID)) {
        return;
    }
    for (auto _ : state) {
        std::optional<bench::BusyLoad> load;
        if (condition == Condition::load) {
            load.emplace();
            runFor(500);
        }
        rig.prepare(cueID, true);
        rig.forget();
        const qint64 goNs = monotonicNs();
        rig.engine.start(cueID);
        std::optional<bench::SoundServerStall> stall;
        if (condition == Condition::stalled) {
            runFor(1000);
            stall.emplace(*bench::soundServerPid(), stallMs);
        }
        // Five passes, so four seams, and with a stopped sound server 3 s of
        // playing after it went on again.
        runUntil([&] {
            const bool isSettled = !stall || (stall->isOver() && monotonicNs() > stall->continuedNs() + 3'000'000'000);
            return isSettled && bench::passes(bench::newFrames(rig.collect(), goNs, monotonicNs())).size() >= 5;
        }, 45'000);
        runFor(700);
        const qint64 endNs = monotonicNs();
        const std::vector<bench::ShownFrame> frames = bench::newFrames(rig.collect(), goNs, endNs);
        bench::traceFrames("seams", frames, goNs);
        rig.engine.stopAll();
        stall.reset();
        const std::vector<bench::Pass> all = bench::passes(frames);
        if (frames.empty() || all.empty()) {
            state.SkipWithError("no picture of the loop came on the screen");
            return;
        }
        // Under a cross-fade the barcode of a picture below a fifth of its
        // strength cannot be read: the first and last three of a range are
        // not counted.
        const int margin = kind == 2 ? 3 : 0;
        int unshown = 0;
        int laterFirstMax = -1;
        double behindMax = 0.0;
        std::vector<double> passMs;
        for (size_t n = 0; n < all.size(); ++n) {
            behindMax = std::max(behindMax, bench::behindMs(all[n]));
            if (n + 1 < all.size()) {
                unshown += bench::unshownFrames(all[n], inFrame + margin, lastFrame - margin);
                passMs.push_back(msSince(all[n].frames.front().ns, all[n + 1].frames.front().ns));
            }
            if (n > 0) {
                laterFirstMax = std::max(laterFirstMax, all[n].frames.front().number);
            }
        }
        const std::vector<double> seams = bench::seamHoldsMs(frames, all, endNs, inFrame, margin);
        double seamSum = 0.0;
        for (double ms : seams) {
            seamSum += ms;
        }
        state.counters["passes"] = double(all.size());
        state.counters["go_to_picture_ms"] = msSince(goNs, frames.front().ns);
        if (const std::optional<qint64> fade = kind == 2 ? bench::fadeStartNs(rig.collect(), goNs, crossfade)
                                                         : std::nullopt) {
            state.counters["go_to_fade_ms"] = msSince(goNs, *fade);
        }
        state.counters["hold_ms_max"] = bench::longestHoldMs(frames, endNs);
        state.counters["seam_hold_ms_max"] = seams.empty() ? -1.0 : *std::max_element(seams.begin(), seams.end());
        state.counters["seam_hold_ms_mean"] = seams.empty() ? -1.0 : seamSum / double(seams.size());
        state.counters["unshown_frames"] = unshown;
        state.counters["later_pass_first_frame_max"] = laterFirstMax;
        state.counters["behind_ms_max"] = behindMax;
        state.counters["pass_ms_median"] = bench::medianOf(passMs);
        // From the first picture at full strength on: with a cross-fade the
        // first cue fades in at GO over what showed before, which is no
        // change between two pictures.
        const std::optional<qint64> fullNs = bench::firstFullStrengthNs(rig.collect(), frames.front().ns);
        if (const std::optional<double> darkest
            = fullNs ? bench::darkestPercent(rig.collect(), *fullNs, endNs) : std::nullopt) {
            state.counters["darkest_percent"] = *darkest;
        }
        setGoals(state, rig.refreshMs());
        runYardstick(state, first, condition, false, "yardstick_");
    }
}
BENCHMARK(BM_VideoScreenSeams)
    ->ArgNames({"height", "kind", "condition"})
    ->ArgsProduct({{360, 1080}, {0, 1, 2}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Sound against picture: the figures of one run with a stopped sound server
// (or none) as counters.
void countSound(benchmark::State& state, const bench::MonitorRecord& record,
    const std::vector<bench::ShownFrame>& frames, const std::optional<StallTimes>& stall,
    qint64 endNs)
{
    const std::vector<bench::SoundMark> marks = bench::soundMarks(record);
    const auto offsets = bench::soundOffsets(marks, frames);
    state.counters["sound_marks"] = double(marks.size());
    if (offsets.empty()) {
        return;
    }
    const qint64 steadyNs = frames.front().ns + 1'000'000'000;
    std::vector<double> before;
    double worst = 0.0;
    for (const auto& [mark, offset] : offsets) {
        const bool isInStall = stall && mark.arrivalNs >= stall->first;
        if (mark.ns >= steadyNs && !isInStall) {
            before.push_back(offset);
            worst = std::max(worst, std::abs(offset));
        }
    }
    if (!before.empty()) {
        state.counters["av_offset_ms"] = bench::medianOf(before);
        state.counters["av_offset_ms_max"] = worst;
    }
    if (!stall) {
        return;
    }
    const qint64 continued = stall->second;
    std::optional<qint64> back;
    std::optional<qint64> inStep;
    std::vector<double> after;
    for (const auto& [mark, offset] : offsets) {
        if (mark.arrivalNs <= continued || mark.arrivalNs > endNs) {
            continue;
        }
        back = back ? back : mark.arrivalNs;
        // In step from the first mark after which every mark stays within 40 ms.
        if (std::abs(offset) > 40.0) {
            inStep.reset();
        } else if (!inStep) {
            inStep = mark.arrivalNs;
        }
        if (mark.arrivalNs > continued + 1'000'000'000) {
            after.push_back(offset);
        }
    }
    state.counters["sound_back_ms"] = back ? msSince(continued, *back) : -1.0;
    state.counters["sound_in_step_ms"] = inStep ? msSince(continued, *inStep) : -1.0;
    if (!after.empty()) {
        state.counters["av_offset_after_ms"] = bench::medianOf(after);
    }
}

void BM_VideoScreenPlay(benchmark::State& state)
{
    const int height = int(state.range(0));
    const auto condition = Condition(state.range(1));
    const QString clip = bench::screenVideo(height, 0);
    test::ShowBuilder show;
    const QUuid cueID = bench::screenCue(show, QStringLiteral("V"), clip, std::nullopt).id;
    ScreenRig rig(bench::pictureSize(height));
    if (!setUp(state, rig, condition, show.show(), {clip}, cueID)) {
        return;
    }
    const bool hasSound = bench::answersSoundServer();
    for (auto _ : state) {
        std::optional<bench::BusyLoad> load;
        if (condition == Condition::load) {
            load.emplace();
            runFor(500);
        }
        rig.prepare(cueID, true);
        std::optional<bench::MonitorRecording> monitor;
        if (hasSound) {
            monitor.emplace();
            runFor(300);
        }
        rig.forget();
        const qint64 goNs = monotonicNs();
        rig.engine.start(cueID);
        const std::optional<StallTimes> stall = playOn(condition, 8000, 3000, 4000);
        const qint64 endNs = monotonicNs();
        const std::vector<bench::ShownFrame> frames = bench::newFrames(rig.collect(), goNs, endNs);
        bench::traceFrames("play", frames, goNs);
        rig.engine.stopAll();
        const bench::MonitorRecord record = monitor ? monitor->stop() : bench::MonitorRecord{};
        if (frames.empty()) {
            state.SkipWithError("no picture came on the screen");
            return;
        }
        int unshown = 0;
        double behindMax = 0.0;
        for (const bench::Pass& pass : bench::passes(frames)) {
            unshown += bench::unshownFrames(pass, pass.frames.front().number, pass.frames.back().number);
            behindMax = std::max(behindMax, bench::behindMs(pass));
        }
        state.counters["go_to_picture_ms"] = msSince(goNs, frames.front().ns);
        state.counters["first_frame"] = frames.front().number;
        state.counters["hold_ms_max"] = bench::longestHoldMs(frames, endNs);
        state.counters["behind_ms_max"] = behindMax;
        state.counters["unshown_frames"] = unshown;
        setGoals(state, rig.refreshMs());
        if (hasSound) {
            countSound(state, record, frames, stall, endNs);
        }
        runYardstick(state, clip, condition, false, "yardstick_");
        if (condition == Condition::stalled) {
            runYardstick(state, clip, condition, true, "yardstick_sound_");
        }
    }
}
BENCHMARK(BM_VideoScreenPlay)
    ->ArgNames({"height", "condition"})
    ->ArgsProduct({{360, 1080}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane
