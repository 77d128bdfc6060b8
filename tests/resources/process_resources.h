// What a process holds, read from /proc: for tests that repeat an operation
// many times and check that nothing piles up.
#pragma once

#include <sys/types.h>

#include <ostream>

namespace ovtest {

struct ProcessResources {
  int descriptors = -1;  // entries of /proc/PID/fd
  int threads = -1;      // entries of /proc/PID/task

  bool operator==(const ProcessResources&) const = default;
};

inline void PrintTo(const ProcessResources& resources, std::ostream* out) {
  *out << resources.descriptors << " descriptors, " << resources.threads << " threads";
}

// The counts of process pid (this process by default); -1 each when it cannot be read.
ProcessResources ResourcesOf(pid_t pid = 0);

// How many repetitions a resource test makes: count in the plain and ThreadSanitizer
// builds, a fifth of it (at least 100) under AddressSanitizer, where starting a
// program and every allocation cost several times as much. Still enough to show a
// leak of one descriptor or thread per repetition.
int Repetitions(int count);

}  // namespace ovtest
