// Hands freed memory back to the operating system after a large scan or
// archive sync.
#pragma once

namespace lumivore_core::memory {

// The whole process: the calling thread's allocator heap and the C
// library's arenas. Safe to call from several threads at once.
void release_free_memory();

// Only the calling thread's own allocator heap (mimalloc keeps one per
// thread); nothing without mimalloc. For each worker of a pool, followed by
// one release_free_memory().
void release_thread_memory();

}  // namespace lumivore_core::memory
