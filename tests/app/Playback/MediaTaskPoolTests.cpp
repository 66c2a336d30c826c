#include "Playback/MediaTaskPool.h"

#include "AudioTestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace vorlane::test {
namespace {

// Measuring lengths and waveforms of a whole project must not take the CPU
// from the main thread and the sound mixer: its workers run at a lower
// priority, while the thread that started them keeps its own.
TEST(MediaTaskPoolTest, WorkersYieldToTheThreadThatStartsThem)
{
    const int mine = getpriority(PRIO_PROCESS, id_t(gettid()));
    QObject owner;
    std::optional<int> workers;
    {
        MediaTaskPool pool(owner, 1);
        pool.start<int>([](const CancelToken&) { return getpriority(PRIO_PROCESS, id_t(gettid())); },
            [&workers](int nice) { workers = nice; });
        ASSERT_TRUE(waitFor([&workers] { return workers.has_value(); }));
    }
    EXPECT_GE(*workers, std::max(mine, 10));
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), mine);
}

} // namespace
} // namespace vorlane::test
