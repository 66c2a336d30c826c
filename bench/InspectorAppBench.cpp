// Typing a note into the inspector while a whole long show is selected must
// keep up with the keyboard: every keystroke is one edit of all 10,000 cues,
// applied to the project, recorded for undo and shown again, well within
// 30 ms. A burst of typing must stay one undo step.
//
// Each iteration types one character into the note field of a panel showing
// all cues of the show as its selection. "first_keystroke_ms" is the first
// keystroke of the burst, "max_later_keystroke_ms" the slowest of the others;
// "undo_steps" the steps the whole burst left.
//
// The yardstick is the same edit without any view: the note applied to every
// cue of a copy of the project and handed to the document, the least a
// keystroke can cost.
//
// Dragging the volume slider of the audio tab with all cues selected sends
// one edit of every cue per value passed; each must be shown within 30 ms,
// and the whole drag over 100 values must stay one undo step.
// "max_later_step_ms" is the slowest step after the first; its yardstick is
// the same volume edits without a view.

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorAudioTab.h"
#include "Features/Inspector/InspectorGeneralTab.h"
#include "Features/Inspector/InspectorPanel.h"
#include "LargeProject.h"
#include "Features/Inspector/InspectorTab.h"
#include "System/SettingsStore.h"

#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vorlane {
namespace {

constexpr int inspectorBenchCues = 10'000;

class InspectorBenchClock final : public Clock {
public:
    Instant now() const override { return 1'000'000.0; }
};

struct InspectorBenchDocument {
    InspectorBenchDocument()
    {
        ProjectDocument document;
        document.project = bench::largeProject(inspectorBenchCues);
        for (const Cue& cue : document.project.cues) {
            selection.insert(cue.id);
        }
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Messe"), clock);
    }

    InspectorBenchClock clock;
    QSet<QUuid> selection;
    std::unique_ptr<OpenProject> project;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The first keystroke of a burst opens the undo step and, in a fresh
// process, touches memory that no edit used before: it is reported apart.
struct InspectorKeystrokes {
    void add(double milliseconds)
    {
        if (count++ == 0) {
            first = milliseconds;
        } else {
            slowestAfterFirst = std::max(slowestAfterFirst, milliseconds);
        }
    }
    void report(benchmark::State& state) const
    {
        state.counters["first_keystroke_ms"] = first;
        state.counters["max_later_keystroke_ms"] = slowestAfterFirst;
    }

    int count = 0;
    double first = 0.0;
    double slowestAfterFirst = 0.0;
};

void typeANoteIntoTheInspector(benchmark::State& state)
{
    InspectorBenchDocument document;
    QTemporaryDir folder;
    QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
    InspectorPanel panel(*document.project, settings, nullptr, false);
    panel.resize(380, 700);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) {
        state.SkipWithError("the inspector could not be shown");
        return;
    }
    panel.setSelection(document.selection);
    QPlainTextEdit* notes = panel.generalTab()->notesField();
    notes->setFocus();
    InspectorKeystrokes keystrokes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(notes, Qt::Key_A);
        keystrokes.add(millisecondsSince(start));
    }
    keystrokes.report(state);
    state.counters["undo_steps"] = double(document.project->undo().stack().count());
    state.counters["selected"] = double(panel.selectedCues().cueIDs.size());
    state.counters["note_length"] = double(document.project->project().cues.back().notes.size());
}

void editTheNotesWithoutAView(benchmark::State& state)
{
    InspectorBenchDocument document;
    QString note;
    InspectorKeystrokes keystrokes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        note += QLatin1Char('a');
        Project changed = document.project->project();
        changed.apply(CueEdit{CueEdit::Notes{note}}, document.selection);
        document.project->setProject(std::move(changed));
        keystrokes.add(millisecondsSince(start));
    }
    keystrokes.report(state);
    state.counters["undo_steps"] = double(document.project->undo().stack().count());
}

constexpr int inspectorDragValues = 100;

void dragTheVolumeSlider(benchmark::State& state)
{
    InspectorBenchDocument document;
    QTemporaryDir folder;
    QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
    InspectorTabSetting::write(settings, InspectorTab::audio);
    InspectorPanel panel(*document.project, settings, nullptr, false);
    panel.resize(380, 700);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) {
        state.SkipWithError("the inspector could not be shown");
        return;
    }
    panel.setSelection(document.selection);
    if (panel.shownTab() != InspectorTab::audio) {
        state.SkipWithError("the audio tab is not shown");
        return;
    }
    QSlider* slider = panel.audioTab()->volumeSlider();
    const int stepsBefore = int(document.project->undo().stack().count());
    slider->setSliderDown(true);
    int value = slider->value();
    InspectorKeystrokes steps;
    for (auto _ : state) {
        value = value > 0 ? value - 1 : slider->maximum();
        const auto start = std::chrono::steady_clock::now();
        // What a drag does at every value the handle passes.
        slider->setSliderPosition(value);
        steps.add(millisecondsSince(start));
    }
    slider->setSliderDown(false);
    state.counters["first_step_ms"] = steps.first;
    state.counters["max_later_step_ms"] = steps.slowestAfterFirst;
    state.counters["undo_steps"] = double(document.project->undo().stack().count() - stepsBefore);
    state.counters["selected"] = double(panel.selectedCues().cueIDs.size());
    // The first cue is a still, the second a video: the slider shows the second.
    state.counters["last_volume"] = double(document.project->project().cues[1].volume);
    state.counters["slider_value"] = double(slider->value());
}

void editTheVolumeWithoutAView(benchmark::State& state)
{
    InspectorBenchDocument document;
    int value = 100;
    InspectorKeystrokes steps;
    for (auto _ : state) {
        value = value > 0 ? value - 1 : 100;
        const auto start = std::chrono::steady_clock::now();
        Project changed = document.project->project();
        changed.apply(CueEdit{CueEdit::Volume{value / 100.0}}, document.selection);
        document.project->setProject(std::move(changed));
        steps.add(millisecondsSince(start));
    }
    state.counters["first_step_ms"] = steps.first;
    state.counters["max_later_step_ms"] = steps.slowestAfterFirst;
    state.counters["undo_steps"] = double(document.project->undo().stack().count());
}

BENCHMARK(editTheVolumeWithoutAView)->Unit(benchmark::kMillisecond)->Iterations(inspectorDragValues);
BENCHMARK(dragTheVolumeSlider)->Unit(benchmark::kMillisecond)->Iterations(inspectorDragValues);
BENCHMARK(editTheNotesWithoutAView)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(typeANoteIntoTheInspector)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
} // namespace vorlane
