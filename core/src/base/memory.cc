#include "base/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

bool use_large_pages_on_this_thread() {
#ifdef LUMIVORE_WITH_MIMALLOC
  // A heap bound to one region cannot grow past it, so the region spans the
  // machine's memory. It is address space only: mapped without a reservation
  // of swap, its pages come when touched.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return false;
  constexpr std::size_t kGiB = std::size_t{1} << 30;
  const std::size_t size =
      std::max(std::size_t{4}, static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size) / kGiB + 1) * kGiB;
  // The allocator finds a block's segment by masking its address, so the
  // region starts on a boundary far coarser than any segment size.
  constexpr std::size_t kAlign = kGiB;
  void* mapped = mmap(nullptr, size + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return false;
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (base + kAlign - 1) & ~(kAlign - 1);
  if (start > base) munmap(mapped, start - base);
  if (const std::size_t tail = base + size + kAlign - (start + size); tail > 0)
    munmap(reinterpret_cast<void*>(start + size), tail);
  void* region = reinterpret_cast<void*>(start);
  // Large pages where the kernel has them; the region works without.
  (void)madvise(region, size, MADV_HUGEPAGE);
  mi_arena_id_t arena{};
  if (!mi_manage_os_memory_ex(region, size, /*is_committed=*/true, /*is_large=*/false, /*is_zero=*/true,
                              /*numa_node=*/-1, /*exclusive=*/true, &arena)) {
    munmap(region, size);
    return false;
  }
  mi_heap_t* heap = mi_heap_new_in_arena(arena);
  if (heap == nullptr) return false;
  mi_heap_set_default(heap);
  return true;
#else
  return false;
#endif
}

}  // namespace lumivore_core::memory
