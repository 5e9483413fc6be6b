/*
 * Builds a program's sign-on text from its constant record, writes it to standard error and holds
 * it there for about two seconds. show_version_banner drives this: format_banner lays the text
 * out, then the record's pause kind picks pause_ticks or wait_seconds. The tick pause asks a
 * replaceable key probe, kept in one shared state, so a program that installs its own must do so
 * before showing the banner.
 */
#include "common/banner.h"

#include <chrono>
#include <cstdio>

#include "common/console.h"
#include "common/wait_seconds.h"

namespace qpt {
namespace {

struct BannerState {
    KeyProbe probe = nullptr;
};

// Built on first use, so a probe can be set before main without depending on the order of static
// initialisation.
BannerState& banner_state() {
    static BannerState state;
    return state;
}

// Cuts the result at 255 characters; the stamp and notice lines are appended outside it and keep
// their full length.
std::string printf_text(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// The BIOS clock: 1193180 / 65536 ticks a second.
constexpr int64_t kTickNumerator = 1193180;
// Nanoseconds times the numerator over this gives whole ticks, without floating point.
constexpr int64_t kTickDenominator = 65536LL * 1000000000LL;

}  // namespace

const ProgramBanner kSavlintBanner{"1.0.074", BannerLayout::savlint, BannerPause::ticks_take_key,
                                   "Copyright (C) Vandrel 1990, 1991, 1992.", "All rights reserved."};
const ProgramBanner kPlotqBanner{"1.0.091", BannerLayout::plotq, BannerPause::two_seconds,
                                 "Copyright (C) Vandrel 1990, 1991, 1992.", "All rights reserved."};
const ProgramBanner kQlxxrefBanner{" 1.5 ", BannerLayout::qlxxref, BannerPause::two_seconds,
                                   "Copyright (C) Vandrel 1991, 1992.", "All rights reserved."};
// Shares the plotq layout but leaves the key waiting for a later read.
const ProgramBanner kMpickBanner{"2.1.071", BannerLayout::plotq, BannerPause::ticks_leave_key,
                                 "Copyright (C) Vandrel 1990, 1991, 1992.", "All rights reserved."};

std::string format_banner(const ProgramBanner& b, std::string_view name_view, std::string_view stamp) {
    // The view need not end in a null, which %s requires.
    std::string name(name_view);
    std::string out;
    switch (b.layout) {
    case BannerLayout::savlint:
        // A name of up to 8 and a version of up to 9 characters put the stamp at offset 55: 8 + 12
        // + 9 + 1 + 24 + 1.
        out = printf_text("%-8s -- Version %-9s %24s ", name.c_str(), b.version, " ");
        out.append(stamp).append("\n\n");
        out += printf_text("%7s", " ") + b.notice + "\n";
        out += printf_text("%30s", " ") + b.rights + "\n";
        break;
    case BannerLayout::plotq:
        out = printf_text("%-8s -- Version %s %26s ", name.c_str(), b.version, " ");
        out.append(stamp).append("\n");
        out += printf_text("%7s", " ") + b.notice + "\n";
        out += printf_text("%30s", " ") + b.rights + "\n";
        break;
    case BannerLayout::qlxxref:
        // The version is literal here; the record's own is used just for the empty-name return, so
        // a new version means changing both.
        out = printf_text("%-8s -- Version 1.5\t\t\t", name.c_str());
        out.append(stamp).append("\n");
        out += std::string("\t ") + b.notice + "\n";
        out += std::string("\t\t\t") + b.rights + "\n";
        break;
    }
    return out;
}

void set_key_probe(KeyProbe probe) { banner_state().probe = probe; }

bool stdin_key_probe(int wait_ms, bool take_key) { return console_key_probe(wait_ms, take_key); }

void pause_ticks(int ticks, bool take_key) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto tick_at = [&](clock::time_point t) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - start).count();
        return ns * kTickNumerator / kTickDenominator;
    };
    const int64_t end = ticks;
    KeyProbe probe = banner_state().probe ? banner_state().probe : stdin_key_probe;
    for (;;) {
        int64_t now = tick_at(clock::now());
        // The count must pass the end: 36 ticks last until tick 37, about 2032 ms.
        if (now > end || now < 0) return;
        // Wait at most until the tick that ends the pause.
        int64_t end_ns = ((end + 1) * kTickDenominator + kTickNumerator - 1) / kTickNumerator;
        auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - start).count();
        // Rounded up to a whole millisecond; rounding down would wake the loop before the tick and
        // make it spin on zero waits.
        int wait_ms = static_cast<int>((end_ns - elapsed + 999999) / 1000000);
        if (probe(wait_ms < 0 ? 0 : wait_ms, take_key)) return;
    }
}

std::string show_version_banner(const ProgramBanner& b, std::string_view name, std::string_view stamp) {
    // The caller is asking for the version alone.
    if (name.empty()) return b.version;
    std::string text = format_banner(b, name, stamp);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    switch (b.pause) {
    case BannerPause::ticks_take_key: pause_ticks(36, true); break;
    case BannerPause::ticks_leave_key: pause_ticks(36, false); break;
    case BannerPause::two_seconds: wait_seconds(2); break;
    }
    return {};
}

}  // namespace qpt
