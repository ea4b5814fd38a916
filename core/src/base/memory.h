// Hands freed memory back to the operating system after a large scan or
// archive sync, and keeps a short process from paying for many small pages.
#pragma once

namespace lumivore_core::memory {

// The whole process: the calling thread's allocator heap and the C
// library's arenas. Safe to call from several threads at once.
void release_free_memory();

// Only the calling thread's own allocator heap (mimalloc keeps one per
// thread); nothing without mimalloc. For each worker of a pool, followed by
// one release_free_memory().
void release_thread_memory();

// The calling thread's later allocations come from one region that the
// kernel may back with 2 MiB pages. In a virtual machine a first touch of a
// page can cost tens of microseconds, and a short query would otherwise
// touch a thousand or more of them. Memory the thread frees then stays with
// the process, so only a process that ends soon should ask for it. Nothing
// without mimalloc, or when the system refuses the reservation; true when
// the thread switched.
bool use_large_pages_on_this_thread();

}  // namespace lumivore_core::memory
