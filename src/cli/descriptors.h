// File descriptors for visiting many terminals at once: each visit holds a
// few, and a lack of them must never read as a terminal that cannot be reached.
#pragma once

#include <cstddef>

// What one terminal's visit holds open: its socket and its endpoint's wake pipe.
inline constexpr size_t kDescriptorsPerVisit = 3;
// Kept free for everything else the program may open meanwhile (a host name's
// lookup, the standard streams' duplicates).
inline constexpr size_t kDescriptorsKept = 8;

// Raises the soft limit of open files as far as the hard limit allows (done
// once at start).
void RaiseDescriptorLimit();

// How many more descriptors the process can open now: the soft limit less
// those open. SIZE_MAX when there is no such limit.
size_t DescriptorsAvailable();

// jobs, lowered so that the visits of that many terminals at once find the
// descriptors they need (at least 1); says once on standard error when it is
// lowered: "ovconfigctl: --jobs lowered from 256 to 13: only 47 file
// descriptors available". terminals: how many are to be visited (never more
// at once than that).
int JobsWithinDescriptors(int jobs, size_t terminals);
