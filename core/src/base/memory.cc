#include "base/memory.h"

#include <malloc.h>

#ifdef LUMIVORE_WITH_MIMALLOC
#include <mimalloc.h>
#endif

namespace lumivore_core::memory {

void release_free_memory() {
#ifdef LUMIVORE_WITH_MIMALLOC
  mi_collect(true);
#endif
  malloc_trim(0);
}

}  // namespace lumivore_core::memory
