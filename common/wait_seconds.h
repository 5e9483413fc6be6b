// Waiting whole seconds by the system clock.
#pragma once

#include <cstdint>

namespace qpt {

// Returns when the clock's whole seconds have reached those at the call plus
// the given seconds (so between n - 1 and n seconds); 0 or less returns at
// once. Sleeps rather than spins, and is async-signal-safe.
void wait_seconds(int16_t seconds);

}  // namespace qpt
