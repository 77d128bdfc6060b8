#include "cli/descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
    return;
  limit.rlim_cur = limit.rlim_max;
  (void)setrlimit(RLIMIT_NOFILE, &limit);
}

size_t DescriptorsAvailable() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return SIZE_MAX;
  // The open ones, as the system lists them; the listing's own descriptor is not counted.
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr)
    return SIZE_MAX;
  size_t open = 0;
  // The stream is this call's own: readdir is safe on it (readdir_r is deprecated).
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] != '.')
      ++open;
  }
  closedir(listing);
  open = open > 0 ? open - 1 : 0;
  const auto most = static_cast<size_t>(std::min<rlim_t>(limit.rlim_cur, SIZE_MAX));
  return most > open ? most - open : 0;
}

int JobsWithinDescriptors(int jobs, size_t terminals) {
  const size_t wanted = std::min(static_cast<size_t>(std::max(jobs, 1)), terminals);
  const size_t available = DescriptorsAvailable();
  if (available == SIZE_MAX)
    return jobs;
  const size_t fit =
      available > kDescriptorsKept
          ? std::max<size_t>((available - kDescriptorsKept) / kDescriptorsPerVisit, 1)
          : 1;
  if (wanted <= fit)
    return jobs;
  (void)fprintf(stderr,
                "ovconfigctl: --jobs lowered from %d to %zu: only %zu file descriptors available\n",
                jobs, fit, available);
  return static_cast<int>(fit);
}
