#pragma once

#include "System/HeapReuse.h"

#include <benchmark/benchmark.h>

// The main function of a benchmark of the core library: the process is set up
// like the application's before anything is measured.
#define VORLANE_BENCHMARK_MAIN()                                                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        vorlane::prepareHeap(argv);                                                                                    \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {                                                      \
            return 1;                                                                                                  \
        }                                                                                                              \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
