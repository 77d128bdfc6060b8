// Running part of a test in a child process: to change what the whole process
// shares (its standard output), or to run as a user without root's powers
// (root may write into any folder and open any file, so a test of what a user
// may not do runs its body in a child that is no longer root).
#pragma once

#include <functional>

namespace ovtest {

// What the functions below return when the child did not end with a result
// of its own (or could not give up root).
inline constexpr int kCannotRunUnprivileged = 100;

// Runs body in a child process and returns its result (keep it below 100). The
// body must not use test assertions: it reports through its result.
int RunInChildProcess(const std::function<int()>& body);

// Runs body in a child process and returns its result (keep it below 100), or
// kCannotRunUnprivileged. When this process is root the child first becomes
// the user and group nobody (65534); otherwise it runs as this user. The body
// must not use test assertions: it reports through its result.
int RunUnprivileged(const std::function<int()>& body);

}  // namespace ovtest
