#include "base/memory.h"

#include <malloc.h>

#include <mutex>

#ifdef LUMIVORE_WITH_MIMALLOC
#include <mimalloc.h>
#endif

namespace lumivore_core::memory {

void release_free_memory() {
  release_thread_memory();
  // When the C library's malloc is not the one in use (mimalloc, or a
  // sanitizer's), the first malloc_trim sets its arenas up, and two threads
  // doing that at once crash: one trim at a time.
  static std::mutex trimming;
  const std::lock_guard lock(trimming);
  malloc_trim(0);
}

void release_thread_memory() {
#ifdef LUMIVORE_WITH_MIMALLOC
  mi_collect(true);
#endif
}

}  // namespace lumivore_core::memory
