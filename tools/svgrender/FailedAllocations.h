// SPDX-License-Identifier: MIT
#pragma once

namespace kv::svgrender {

// Under its memory limit, an allocation of librsvg or one of its libraries fails. Not all of them say so: librsvg
// leaves out of a drawing what it could not get memory for and reports success, glib and Rust abort, libxml2 may
// go on with what it lacks and fault later. This process notes every allocation that failed, so that whichever way
// the work then ends, drawn or not, it is told as "out of memory". Noted are the allocator's failures, a thread
// that could not get its stack, and memory the libraries map themselves.

// Whether any allocation of this process has failed since it started. (Always false in a sanitized build, whose
// allocator is the sanitizer's own and is not watched.)
bool anyAllocationFailed();

// From now on, a fatal signal after a failed allocation ends the process with `status`; any other fault still
// ends it as it would have.
void endFaultsAfterFailedAllocationWith(int status);

} // namespace kv::svgrender
