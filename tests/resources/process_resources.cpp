#include "process_resources.h"

#include <dirent.h>

#include <algorithm>
#include <string>

namespace ovtest {

namespace {

// Entries of a /proc folder besides "." and ".."; -1 when it cannot be read.
// The descriptor opendir takes for /proc/self/fd counts too, the same every time.
int EntriesOf(const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr)
    return -1;
  int count = 0;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      ++count;
  }
  closedir(directory);
  return count;
}

}  // namespace

ProcessResources ResourcesOf(pid_t pid) {
  const std::string base = pid == 0 ? "/proc/self" : "/proc/" + std::to_string(pid);
  return {EntriesOf(base + "/fd"), EntriesOf(base + "/task")};
}

int Repetitions(int count) {
#if defined(__SANITIZE_ADDRESS__)
  return std::max(100, count / 5);
#else
  return count;
#endif
}

}  // namespace ovtest
