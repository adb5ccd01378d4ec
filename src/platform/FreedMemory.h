// SPDX-License-Identifier: MIT
#pragma once

namespace kv {

// Hands what this process has freed back to the system. The allocator keeps freed blocks for reuse, in the arena
// of the thread that freed them; after a large piece of work that is memory nothing counts any more. Any thread.
// Does nothing where the allocator cannot give memory back, and in a sanitized build, whose allocator is the
// sanitizer's (glibc's then holds nothing, and setting it up on a first call is not safe from two threads).
void giveBackFreedMemory();

} // namespace kv
