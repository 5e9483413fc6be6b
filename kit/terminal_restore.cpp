/*
 * Keeps the one RestoreData in static storage and fixed buffers, so restore_now can run inside a
 * signal handler without allocating. given_back ties the writers together: restore_now sets it,
 * write_enter_bytes and clear_screen_bytes clear it.
 */
#include "kit/terminal_restore.h"

#include <cstring>

#include "common/signals.h"

namespace kit::term {
namespace {

RestoreData g_restore;

void append(char* to, size_t& len, size_t room, const char* bytes) {
    if (!bytes) return;
    size_t n = std::strlen(bytes);
    // A sequence goes in whole or not at all, and one byte stays spare: with 250 of 256 used, 5
    // more bytes fit and 6 are dropped.
    if (len + n >= room) return;
    std::memcpy(to + len, bytes, n);
    len += n;
}

}  // namespace

RestoreData& restore_data() { return g_restore; }

void restore_now() {
    if (!g_restore.armed) return;
    if (g_restore.reset_len && !g_restore.given_back)
        qpt::write_now(g_restore.fd, g_restore.reset, g_restore.reset_len);
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
    g_restore.given_back = 1;
}

void write_enter_bytes() {
    if (g_restore.fd >= 0 && g_restore.enter_len) qpt::write_now(g_restore.fd, g_restore.enter, g_restore.enter_len);
    g_restore.given_back = 0;
}

void clear_screen_bytes() {
    g_restore.reset_len = 0;
    g_restore.enter_len = 0;
    g_restore.given_back = 0;
}

void add_reset_bytes(const char* bytes) { append(g_restore.reset, g_restore.reset_len, sizeof g_restore.reset, bytes); }
void add_enter_bytes(const char* bytes) { append(g_restore.enter, g_restore.enter_len, sizeof g_restore.enter, bytes); }

}  // namespace kit::term
