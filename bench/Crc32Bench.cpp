#include "Archive/Crc32.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef VORLANE_HAVE_ZLIB
#include <zlib.h>
#endif

// Export and import checksum every byte of every medium, so the CRC must keep
// up with the disk: at least 2 GB/s. zlib and a plain copy are the yardsticks.
namespace vorlane {
namespace {

constexpr std::size_t bufferSize = std::size_t(256) << 20;

const std::vector<unsigned char>& buffer()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> result(bufferSize);
        quint32 state = 0x12345678;
        for (auto& byte : result) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        return result;
    }();
    return bytes;
}

void ourCrc32(benchmark::State& state)
{
    const auto& bytes = buffer();
    for (auto _ : state) {
        Crc32 crc;
        crc.update(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(crc.value());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(ourCrc32)->Unit(benchmark::kMillisecond);

#ifdef VORLANE_HAVE_ZLIB
void zlibCrc32(benchmark::State& state)
{
    const auto& bytes = buffer();
    for (auto _ : state) {
        uLong crc = crc32(0L, Z_NULL, 0);
        // zlib takes 32-bit lengths; feed it in 1 MiB pieces as the ZIP code does.
        for (std::size_t offset = 0; offset < bytes.size(); offset += 1 << 20) {
            crc = crc32(crc, bytes.data() + offset, 1 << 20);
        }
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(zlibCrc32)->Unit(benchmark::kMillisecond);
#endif

void memcpyYardstick(benchmark::State& state)
{
    const auto& bytes = buffer();
    std::vector<unsigned char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(memcpyYardstick)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()
