#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep; a violation ends the run like a crash, so
// that the driver keeps the input.
#define FUZZ_CHECK(condition)                                                                                     \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            std::fprintf(stderr, "fuzz: check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                         \
        }                                                                                                         \
    } while (false)
