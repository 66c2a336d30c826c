// The driver of a fuzz target where the compiler has no libFuzzer (g++): a
// plain mutation loop over the seed inputs, meant to run under the address
// and undefined-behaviour sanitizers. It takes the libFuzzer options the
// scripts use (-max_total_time, -runs, -seed, -max_len, -artifact_prefix) and
// any number of seed files or folders, which it only reads. A crash, a
// sanitizer report or a failed check of the target ends the process with a
// non-zero status after the input that caused it is written beside
// artifact_prefix as "crash-<n>".

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input being run, for the crash handlers: plain data, written with
// write(2) only, since they may run inside a signal handler.
const Bytes* g_current = nullptr;
char g_crashPath[4096] = "crash-input";

void saveCurrentInput()
{
    static bool saved = false;
    if (saved || g_current == nullptr) {
        return;
    }
    saved = true;
    const int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < g_current->size()) {
            const ssize_t n = ::write(fd, g_current->data() + done, g_current->size() - done);
            if (n <= 0) {
                break;
            }
            done += std::size_t(n);
        }
        ::close(fd);
    }
    static const char message[] = "\nfuzz: the input that failed is in ";
    [[maybe_unused]] ssize_t ignored = ::write(2, message, sizeof message - 1);
    ignored = ::write(2, g_crashPath, std::strlen(g_crashPath));
    ignored = ::write(2, "\n", 1);
}

void onSignal(int signal)
{
    saveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool readFile(const std::filesystem::path& path, Bytes& into)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    into.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// One small change of the kinds that find most parser faults: flipped bits,
// boundary values, bytes inserted, removed or repeated, and pieces of another
// seed.
void mutate(Bytes& data, const std::vector<Bytes>& seeds, std::mt19937_64& random, std::size_t maxLength)
{
    const auto below = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(random() % n); };
    static constexpr std::uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, '0', '9', ' ', '"', '\\', '/',
        '.', ':', '\r', '\n', '{', '}', '[', ']', '-', 'e'};
    switch (below(9)) {
    case 0:
        if (!data.empty()) {
            data[below(data.size())] ^= std::uint8_t(1u << below(8));
        }
        break;
    case 1:
        if (!data.empty()) {
            data[below(data.size())] = interesting[below(std::size(interesting))];
        }
        break;
    case 2:
        if (!data.empty()) {
            data[below(data.size())] = std::uint8_t(random());
        }
        break;
    case 3: {
        const std::size_t at = below(data.size() + 1);
        const std::size_t count = 1 + below(8);
        for (std::size_t i = 0; i < count; ++i) {
            data.insert(data.begin() + std::ptrdiff_t(at), std::uint8_t(random()));
        }
        break;
    }
    case 4:
        if (!data.empty()) {
            const std::size_t at = below(data.size());
            const std::size_t count = 1 + below(std::min<std::size_t>(data.size() - at, 16));
            data.erase(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + count));
        }
        break;
    case 5:
        if (!data.empty()) {
            const std::size_t from = below(data.size());
            const std::size_t count = 1 + below(std::min<std::size_t>(data.size() - from, 64));
            const Bytes piece(data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + count));
            data.insert(data.begin() + std::ptrdiff_t(below(data.size() + 1)), piece.begin(), piece.end());
        }
        break;
    case 6: {
        // A little-endian number at a random place set to a boundary value:
        // the lengths and offsets of binary formats.
        static constexpr std::uint64_t values[] = {0, 1, 0x7F, 0xFF, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
            0xFFFFFFFFFFFFFFFF, 0x8000000000000000};
        const std::size_t width = std::size_t(1) << below(4);
        if (data.size() >= width) {
            std::uint64_t value = values[below(std::size(values))];
            if (below(2) == 0) {
                value += below(3) - 1;
            }
            const std::size_t at = below(data.size() - width + 1);
            for (std::size_t i = 0; i < width; ++i) {
                data[at + i] = std::uint8_t(value >> (8 * i));
            }
        }
        break;
    }
    case 7: {
        const Bytes& other = seeds[below(seeds.size())];
        if (!other.empty()) {
            const std::size_t from = below(other.size());
            const std::size_t count = 1 + below(std::min<std::size_t>(other.size() - from, 256));
            data.insert(data.begin() + std::ptrdiff_t(below(data.size() + 1)), other.begin() + std::ptrdiff_t(from),
                other.begin() + std::ptrdiff_t(from + count));
        }
        break;
    }
    default:
        if (data.size() > 1) {
            data.resize(below(data.size()));
        }
        break;
    }
    if (data.size() > maxLength) {
        data.resize(maxLength);
    }
}

} // namespace

int main(int argc, char** argv)
{
    double maxTotalTime = 10.0;
    long long maxRuns = -1;
    std::uint64_t seed = 1;
    std::size_t maxLength = 0;
    std::string artifactPrefix = "./";
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](const char* name) -> const char* {
            const std::string prefix = std::string("-") + name + "=";
            return argument.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
        };
        if (const char* v = value("max_total_time")) {
            maxTotalTime = std::atof(v);
        } else if (const char* v = value("runs")) {
            maxRuns = std::atoll(v);
        } else if (const char* v = value("seed")) {
            seed = std::strtoull(v, nullptr, 10);
        } else if (const char* v = value("max_len")) {
            maxLength = std::strtoull(v, nullptr, 10);
        } else if (const char* v = value("artifact_prefix")) {
            artifactPrefix = v;
        } else if (argument.rfind("-", 0) == 0) {
            // Another libFuzzer option: not meaningful here.
        } else {
            inputs.emplace_back(argument);
        }
    }
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }

    std::vector<Bytes> seeds;
    for (const auto& input : inputs) {
        std::error_code error;
        if (std::filesystem::is_directory(input, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(input)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                Bytes bytes;
                if (readFile(file, bytes)) {
                    seeds.push_back(std::move(bytes));
                }
            }
        } else {
            Bytes bytes;
            if (!readFile(input, bytes)) {
                std::fprintf(stderr, "fuzz: cannot read %s\n", input.c_str());
                return 2;
            }
            seeds.push_back(std::move(bytes));
        }
    }
    if (seeds.empty()) {
        seeds.emplace_back();
    }
    if (maxLength == 0) {
        std::size_t largest = 0;
        for (const Bytes& s : seeds) {
            largest = std::max(largest, s.size());
        }
        maxLength = std::max<std::size_t>(4096, largest * 2);
    }

    std::snprintf(g_crashPath, sizeof g_crashPath, "%scrash-%llu", artifactPrefix.c_str(), (unsigned long long)seed);
    if (__sanitizer_set_death_callback) {
        __sanitizer_set_death_callback(saveCurrentInput);
    }
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(signal, onSignal);
    }

    // Every seed as it is first, then mutants; a mutant may be mutated again,
    // so that changes add up.
    long long runs = 0;
    for (const Bytes& s : seeds) {
        g_current = &s;
        LLVMFuzzerTestOneInput(s.data(), s.size());
        ++runs;
    }
    std::mt19937_64 random(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    Bytes current;
    while ((maxRuns < 0 || runs < maxRuns) && elapsed() < maxTotalTime) {
        if (current.empty() || random() % 4 == 0) {
            current = seeds[random() % seeds.size()];
        }
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            mutate(current, seeds, random, maxLength);
        }
        g_current = &current;
        LLVMFuzzerTestOneInput(current.data(), current.size());
        ++runs;
    }
    g_current = nullptr;
    std::fprintf(stderr, "fuzz: %lld runs in %.1f s, %zu seeds, nothing found\n", runs, elapsed(), seeds.size());
    return 0;
}
