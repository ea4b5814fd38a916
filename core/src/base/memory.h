// Hands freed memory back to the operating system after a large scan or
// archive sync.
#pragma once

namespace lumivore_core::memory {

void release_free_memory();

}  // namespace lumivore_core::memory
