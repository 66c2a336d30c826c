/*
 * Lets a test meet real file permissions even as root, by running its body in a forked child and
 * turning the child's end into one number.
 */
#include "support/Unprivileged.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane::test {

bool isRoot()
{
    return ::geteuid() == 0;
}

int runUnprivileged(const std::function<int()>& body)
{
    if (!isRoot()) {
        return body();
    }
    // Text still buffered at the fork would be printed twice, by parent and child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return 126;
    }
    if (child == 0) {
        // The user goes last, because after setuid the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobodyUser) != 0) {
            ::_exit(125);
        }
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return 127;
    }
    if (WIFSIGNALED(status)) {
        // Signal 11, for example, gives 139.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

void handToUnprivileged(const char* path)
{
    if (!isRoot()) {
        return;
    }
    ::nftw(
        path,
        [](const char* item, const struct stat*, int, FTW*) {
            ::lchown(item, nobodyUser, nobodyGroup);
            return 0;
        },
        32, FTW_PHYS);
}

} // namespace vorlane::test
