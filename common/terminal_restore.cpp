/*
 * Keeps the current restore routine in one atomic pointer, which normal code sets and signal
 * handlers read.
 */
#include "common/terminal_restore.h"

#include <atomic>

namespace qpt {
namespace {
std::atomic<RestoreFn> g_restore{nullptr};
}

void set_terminal_restore(RestoreFn fn) { g_restore.store(fn); }

RestoreFn terminal_restore() { return g_restore.load(); }

void restore_terminal_now() {
    if (RestoreFn fn = g_restore.load()) fn();
}

}  // namespace qpt
