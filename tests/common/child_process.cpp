/*
 * Runs a test body in a forked child and turns the way it ended into a result. RunInChildProcess
 * and RunUnprivileged differ only in whether the child first drops root.
 */
#include "common/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace ovtest {

namespace {

int RunChild(const std::function<int()>& body, bool unprivileged) {
  fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Supplementary groups, then group, then user, since after setuid the process could change
    // neither.
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotRunUnprivileged);
    }
    _exit(body());
  }
  int status = 0;
  // A failed fork, a failed wait or a death by signal all give kCannotRunUnprivileged.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return kCannotRunUnprivileged;
  return WEXITSTATUS(status);
}

}  // namespace

int RunInChildProcess(const std::function<int()>& body) {
  return RunChild(body, false);
}

int RunUnprivileged(const std::function<int()>& body) {
  return RunChild(body, true);
}

}  // namespace ovtest
