/*
 * Times the JSON round trip of a list of text styles, whole and in part. Encoding builds a JSON
 * value and writes it as indented bytes; decoding parses such bytes and turns each element back
 * into a style. buildOnly and parseOnly time just the first half of each, so the difference from
 * the full run estimates the second half.
 */
#include "BenchMain.h"
#include "Foundation/Json.h"
#include "Model/LayerAnimation.h"
#include "Model/TextStyle.h"

#include <benchmark/benchmark.h>

namespace vorlane {
namespace {

std::vector<TextStyle> styles(int count)
{
    std::vector<TextStyle> result;
    for (int i = 0; i < count; ++i) {
        // The number cycles through 40 to 46 and the flag alternates, so neighbours differ: i = 9
        // gives 42 and false.
        result.push_back(TextStyle{QStringLiteral("Text %1").arg(i), std::nullopt, 40.0 + i % 7, i % 2 == 0,
            RGBAColor{0.1, 0.2, 0.3, 1.0}, TextStyle::Alignment::leading, true, RGBAColor::black});
    }
    return result;
}

void encodeStyles(benchmark::State& state)
{
    const auto values = styles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(jsonBytesPretty(toJsonValue(values)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(encodeStyles)->Arg(10000);

void decodeStyles(benchmark::State& state)
{
    // The input is encoded before the loop, which keeps its cost out of the measured time.
    const QByteArray bytes = jsonBytesPretty(toJsonValue(styles(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        const JsonReader in(JsonReader::parse(bytes));
        benchmark::DoNotOptimize(in.elements(decodeTextStyle));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decodeStyles)->Arg(10000);

void buildOnly(benchmark::State& state)
{
    const auto values = styles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toJsonValue(values));
    }
}
BENCHMARK(buildOnly)->Arg(10000);

void parseOnly(benchmark::State& state)
{
    const QByteArray bytes = jsonBytesPretty(toJsonValue(styles(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonReader::parse(bytes));
    }
}
BENCHMARK(parseOnly)->Arg(10000);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()
