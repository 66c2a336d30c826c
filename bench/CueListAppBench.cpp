// The cue list must stay smooth with a long show: a whole screen of rows must
// be drawn well within one frame of a 60 Hz screen (16.7 ms), also while
// scrolling from the first to the last of 10,000 cues a screen at a time.
//
// The list is 1280 × 800 with every column shown: 10,000 cues over 300 media
// of all four kinds, every fifth a control cue, a five-cue loop group every
// 20 cues, and six cues running with their players. Each iteration draws one
// frame synchronously (repaint). "max_frame_ms" is the slowest frame seen.
//
// The yardstick is the same list drawn by the standard delegate as one line
// of plain text per row (number and name), the least a cue list can show.

#include "Features/CueList/CueRowDelegate.h"
#include "Foundation/Clock.h"
#include "UI/ReorderableList.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QLayout>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vorlane {
namespace {

constexpr int cueCount = 10'000;
constexpr int mediumCount = 300;

class FixedClock final : public Clock {
public:
    Instant now() const override { return 1'000'000.0; }
};

Project longShow()
{
    Project project;
    const Medium::Kind kinds[] = {Medium::Kind::image, Medium::Kind::video, Medium::Kind::audio, Medium::Kind::web};
    for (int i = 0; i < mediumCount; ++i) {
        Medium medium;
        medium.id = QUuid::createUuid();
        medium.kind = kinds[i % 4];
        medium.displayName = QStringLiteral("Medium %1.mp4").arg(i);
        project.media.push_back(medium);
    }
    for (int i = 0; i < cueCount; ++i) {
        const bool control = i % 5 == 4;
        Cue cue(QUuid::createUuid(), QString::number(i + 1),
            control ? std::nullopt : std::optional(project.media[std::size_t(i % mediumCount)].id),
            project.outputs.front().id);
        if (control) {
            cue.action = CueAction{StopAction{StopAction::Cue{project.cues.empty() ? QUuid() : project.cues.back().id},
                1.0}};
        }
        project.cues.push_back(cue);
    }
    for (int first = 0; first + 5 <= cueCount; first += 20) {
        project.groups.push_back(CueGroup{QUuid::createUuid(), QStringLiteral("Gruppe %1").arg(first / 20 + 1),
            project.cues[std::size_t(first)].id, project.cues[std::size_t(first + 4)].id});
    }
    return project;
}

// The entries as the panel builds them, six cues of the first screen running.
std::vector<CueListEntry> entries(const Project& project, Instant now)
{
    const std::vector<CueListRow> rows = project.listRows();
    std::vector<CueListEntry> result;
    result.reserve(rows.size());
    const CueRowModelBuilder builder(project);
    int running = 0;
    for (const CueListRow& row : rows) {
        if (const auto* group = std::get_if<CueListRow::Group>(&row.row)) {
            result.push_back(CueGroupHeaderEntry{group->group,
                CueGroupHeaderValues{std::nullopt, project.outputs.front().id, project.outputs, 60.0, std::nullopt}});
            continue;
        }
        const auto& item = std::get<CueListRow::Cue>(row.row);
        CueRowModel model = builder.model(item.cue, item.bracket, 30.0);
        if (running < 6 && result.size() % 3 == 1) {
            ++running;
            model.status = CueStatus::running;
            model.progress = StepProgress{now - 5, 30, std::nullopt};
            model.player = CuePlayerState{false, true, true};
        }
        result.push_back(std::move(model));
    }
    return result;
}

struct Lists {
    Lists()
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        project = longShow();
        cueList.setPalette(Theme::darkPalette());
        delegate.setColumns(CueColumnVisibility{});
        delegate.setEntries(entries(project, clock.now()));
        QList<QUuid> ids;
        for (const Cue& cue : project.cues) {
            ids.append(cue.id);
            titles.insert(cue.id, cue.number + QStringLiteral("   ") + cue.name);
        }
        plainList.setUniformItemSizes(true);
        plainList.setItems(ids);
        for (ReorderableList* list : {&cueList, &plainList}) {
            list->resize(1280, 800);
            list->show();
        }
    }

    bool exposed() { return QTest::qWaitForWindowExposed(&cueList) && QTest::qWaitForWindowExposed(&plainList); }

    FixedClock clock;
    Project project;
    QHash<QUuid, QString> titles;
    ReorderableList cueList{[](const QUuid&, int) { return QVariant(); }};
    CueRowDelegate delegate{cueList, clock, {}};
    // Rows as high as the cue rows, so that both show as many per screen.
    ReorderableList plainList{[this](const QUuid& id, int role) {
        if (role == Qt::SizeHintRole) {
            return QVariant(QSize(1280, 30));
        }
        return role == Qt::DisplayRole ? QVariant(titles.value(id)) : QVariant();
    }};
};

Lists& lists()
{
    // Never destroyed: its widgets must not outlive the application, which
    // ends before static objects do.
    static Lists* shared = new Lists;
    return *shared;
}

// Building the rows of the whole list, as the panel does on every change of
// the document or the engine.
void buildAllRows(benchmark::State& state)
{
    const Project& project = lists().project;
    for (auto _ : state) {
        benchmark::DoNotOptimize(entries(project, 0.0));
    }
    state.counters["rows"] = double(project.listRows().size());
}

ReorderableList& listFor(int kind)
{
    return kind == 0 ? lists().cueList : lists().plainList;
}

double frame(ReorderableList& list)
{
    const auto start = std::chrono::steady_clock::now();
    list.viewport()->repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void paintOneScreen(benchmark::State& state)
{
    if (!lists().exposed()) {
        state.SkipWithError("the lists could not be shown");
        return;
    }
    ReorderableList& list = listFor(int(state.range(0)));
    list.verticalScrollBar()->setValue(0);
    frame(list); // the first frame renders symbols and headers once
    double slowest = 0;
    for (auto _ : state) {
        slowest = std::max(slowest, frame(list));
    }
    state.counters["max_frame_ms"] = slowest;
    state.counters["rows"] = double(list.viewport()->height() / list.sizeHintForRow(0));
}

void scrollThroughTheList(benchmark::State& state)
{
    if (!lists().exposed()) {
        state.SkipWithError("the lists could not be shown");
        return;
    }
    ReorderableList& list = listFor(int(state.range(0)));
    QScrollBar& bar = *list.verticalScrollBar();
    bar.setValue(0);
    frame(list);
    double slowest = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        // A screen further each frame; back to the top after the last cue.
        bar.setValue(bar.value() >= bar.maximum() ? 0 : bar.value() + bar.pageStep());
        slowest = std::max(slowest, frame(list));
        ++frames;
    }
    state.counters["max_frame_ms"] = slowest;
    state.counters["passes"] = double(frames) / (double(bar.maximum()) / bar.pageStep() + 1);
}

// One beat of the players' timer: only the running rows' player cells.
void redrawRunningPlayers(benchmark::State& state)
{
    if (!lists().exposed()) {
        state.SkipWithError("the lists could not be shown");
        return;
    }
    ReorderableList& list = lists().cueList;
    list.verticalScrollBar()->setValue(0);
    frame(list);
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QRegion region = lists().delegate.tick();
        list.viewport()->repaint(region);
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["max_frame_ms"] = slowest;
    state.counters["running_rows"] = double(lists().delegate.tickingRows().size());
}

// Drawing a group header that comes into view: its controls rendered into a
// picture, which the list keeps while the header stays in view.
void renderGroupHeader(benchmark::State& state)
{
    if (!lists().exposed()) {
        state.SkipWithError("the lists could not be shown");
        return;
    }
    const Project& project = lists().project;
    CueGroupHeaderRow header(Binding<CueGroup>{[&] { return project.groups.front(); }, {}},
        CueGroupHeaderValues{CueStatus::running, std::nullopt, project.outputs, 60.0, LoopEnding::afterPass}, {},
        lists().cueList.viewport());
    header.hide();
    header.resize(1280, 30);
    header.layout()->activate();
    QPixmap picture(1280, 30);
    for (auto _ : state) {
        picture.fill(Qt::transparent);
        header.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

BENCHMARK(renderGroupHeader)->Unit(benchmark::kMillisecond);
BENCHMARK(paintOneScreen)->Arg(0)->Arg(1)->ArgName("plain")->Unit(benchmark::kMillisecond);
BENCHMARK(scrollThroughTheList)->Arg(0)->Arg(1)->ArgName("plain")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(redrawRunningPlayers)->Unit(benchmark::kMillisecond);
BENCHMARK(buildAllRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane
