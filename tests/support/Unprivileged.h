#pragma once

#include <functional>

namespace vorlane::test {

// The account that file permissions apply to: root ignores them, so a test of
// a permission runs its part as this user when the test program runs as root.
inline constexpr unsigned nobodyUser = 65534;
inline constexpr unsigned nobodyGroup = 65534;

// Whether the test program runs as root (and so must drop its privileges to
// see permissions at work).
bool isRoot();

// Runs body with the permissions of an ordinary user: as root in a child
// process that has become nobody, otherwise right here. body answers 0 for
// success and a small number naming what went wrong; that number is returned
// (a child that dies returns 128 + its signal). Nothing of gtest may be used
// inside body: a failure there would be lost with the child.
int runUnprivileged(const std::function<int()>& body);

// Gives path and everything below it to nobody when running as root, so that
// a body run by runUnprivileged may change it. Does nothing otherwise.
void handToUnprivileged(const char* path);

} // namespace vorlane::test
