#include "support/ov_malloc.h"

#include <cstdlib>
#include <mutex>

#include "support/ov_log.h"

namespace {

std::mutex& DumpLock() {
  static std::mutex lock;
  return lock;
}

// The library keeps no allocation table, so the dump shows its frame and no entries.
void DumpAllocations() {
  std::lock_guard<std::mutex> hold(DumpLock());
  OV_LOG("OV_INFO", "[MEM DUMP] total malloc %lu", 0ul);
  OV_LOG("OV_INFO", "[MEM DUMP] start");
  OV_LOG("OV_INFO", "[MEM DUMP][index][    size][      addr][function line]");
  OV_LOG("OV_INFO", "[MEM DUMP] end");
}

}  // namespace

void* ov_malloc(size_t size, const char* function, int line) {
  void* block = malloc(size);
  if (block == nullptr) {
    OV_LOG("OV_ERROR", "[%s][%d] malloc failed %zu ", function ? function : "", line, size);
    DumpAllocations();
    OV_LOG("OV_ERROR", "APP EXIT");
    // Other threads may still be running: _Exit skips the destructors of the
    // objects they use. What was printed is flushed first; a failure there has
    // nowhere to be reported.
    (void)fflush(nullptr);
    _Exit(OV_MALLOC_EXIT_STATUS);
  }
  return block;
}

void ov_free(void* block, const char* /*function*/, int /*line*/) {
  if (block != nullptr)
    free(block);
}
