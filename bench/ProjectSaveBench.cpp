// Saving a package must not depend on the size of its media: unchanged files
// are hard-linked into the new package. Both benchmarks save after one cue
// edit; with 2 GiB of media (sparse files) the time should match the one
// without media.

#include "BenchMain.h"
#include "Storage/ProjectDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace vorlane {
namespace {

constexpr int mediaCount = 8;
constexpr qint64 mediumSize = qint64(256) << 20; // 8 × 256 MiB = 2 GiB

// A saved package with the given media, opened again as the document to edit.
ProjectDocument savedPackage(const QTemporaryDir& dir, const QString& package, bool withMedia)
{
    ProjectDocument document;
    if (withMedia) {
        for (int i = 0; i < mediaCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("clip%1.mov").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(mediumSize)) {
                return document;
            }
            document.project.media.push_back(document.media.add(path, Medium::Kind::video));
        }
    }
    for (int i = 0; i < 200; ++i) {
        const std::optional<QUuid> medium =
            withMedia ? std::optional(document.project.media[static_cast<size_t>(i % mediaCount)].id) : std::nullopt;
        document.project.cues.emplace_back(QUuid::createUuid(), QString::number(i + 1), medium, std::nullopt);
    }
    document.save(package);
    return ProjectDocument::open(package);
}

void saveAfterOneCueEdit(benchmark::State& state)
{
    const bool withMedia = state.range(0) != 0;
    const QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Show.vellamoor"));
    ProjectDocument document = savedPackage(dir, package, withMedia);
    if (withMedia && document.project.media.size() != mediaCount) {
        state.SkipWithError("cannot make the media files");
        return;
    }
    int edit = 0;
    for (auto _ : state) {
        document.project.cues[0].name = QStringLiteral("Bearbeitung %1").arg(++edit);
        document.save(package);
    }
    state.SetLabel(withMedia ? "2 GiB of media" : "no media");
}
BENCHMARK(saveAfterOneCueEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()
