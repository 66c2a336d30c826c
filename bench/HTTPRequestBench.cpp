/*
 * Measures HTTPRequestParser on requests that arrive in one-byte pieces, and HTTPRequest::parse on
 * a small complete one. The trickled cases run over growing sizes and fit their times to a
 * straight line, so a parser that rescans its buffer on each append shows up as a poor fit. Each
 * iteration starts with a fresh parser, since a parser keeps what was appended to it.
 */
#include "BenchMain.h"
#include "Remote/HTTPRequest.h"

#include <benchmark/benchmark.h>

namespace vorlane {
namespace {

QByteArray requestWithHeaderOf(qsizetype size)
{
    const QByteArray start("GET /state HTTP/1.1\r\nX-Fill: ");
    // The 4 leaves room for the closing blank line, so the request is exactly size bytes: for
    // 1024, 29 start bytes, 991 fill bytes and 4 end bytes.
    return start + QByteArray(size - start.size() - 4, 'a') + "\r\n\r\n";
}

// A client that sends its header one byte at a time: the work per request must
// grow linearly with the header, not with its square.
void trickledHeader(benchmark::State& state)
{
    const QByteArray bytes = requestWithHeaderOf(state.range(0));
    for (auto _ : state) {
        HTTPRequestParser parser;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            parser.append(QByteArrayView(bytes).sliced(i, 1));
        }
        benchmark::DoNotOptimize(parser.result());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(trickledHeader)->RangeMultiplier(4)->Range(1024, HTTPRequest::maxSize)->Complexity(benchmark::oN);

// The same with a body trickled after a complete header.
void trickledBody(benchmark::State& state)
{
    const QByteArray head = "POST /pair HTTP/1.1\r\nContent-Length: " + QByteArray::number(state.range(0)) + "\r\n\r\n";
    const QByteArray body(state.range(0), 'b');
    for (auto _ : state) {
        HTTPRequestParser parser;
        // The head goes in whole and comes on top of the size argument, which counts body bytes
        // only.
        parser.append(head);
        for (qsizetype i = 0; i < body.size(); ++i) {
            parser.append(QByteArrayView(body).sliced(i, 1));
        }
        benchmark::DoNotOptimize(parser.result());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(trickledBody)->RangeMultiplier(4)->Range(1024, HTTPRequest::maxSize)->Complexity(benchmark::oN);

void wholeRequest(benchmark::State& state)
{
    // Content-Length must equal the body's byte count, here 38, so recount it when the JSON
    // changes.
    const QByteArray bytes = "POST /pair HTTP/1.1\r\nHost: vorlane.local:7520\r\nContent-Type: application/json\r\n"
                             "Content-Length: 38\r\n\r\n{\"pin\":\"0123\",\"deviceName\":\"Tablet 1\"}";
    for (auto _ : state) {
        benchmark::DoNotOptimize(HTTPRequest::parse(bytes));
    }
}
BENCHMARK(wholeRequest);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()
