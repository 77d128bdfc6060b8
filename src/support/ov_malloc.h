// Guarded allocation: the support library's buffers come from here.
//
// ov_malloc never returns without a block. When the heap refuses, it reports
// on OV_ERROR, dumps the (empty) allocation table on OV_INFO, says "APP EXIT"
// and ends the process with OV_MALLOC_EXIT_STATUS, so callers need no failure
// path of their own.
#pragma once

#include <cstddef>

// Non-zero on purpose: a process that ran out of memory did not succeed.
inline constexpr int OV_MALLOC_EXIT_STATUS = 70;

void* ov_malloc(size_t size, const char* function, int line);
void ov_free(void* block, const char* function, int line);
