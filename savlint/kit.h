// The window kit's entry points that the checker calls.
#pragma once

namespace slv {

// The kit's one-time start-up. Nothing to do until the kit exists; it never
// touches the terminal.
void kit_start();

}  // namespace slv
