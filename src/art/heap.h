// Painting and synthesizing allocate and free planes of megabytes; the C library keeps what
// they freed for reuse unless told to give it back.
#pragma once

namespace korv::art {

// Gives the heap's free pages back to the system (call it when a batch of painting is done).
void return_freed_memory();

}  // namespace korv::art
