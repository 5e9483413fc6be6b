// The sign-on banner every program shows at its start: name, version and
// build stamp, the maker's notice lines on standard error, then a pause.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qpt {

enum class BannerLayout { savlint, plotq, qlxxref };
enum class BannerPause {
    ticks_take_key,   // 36 clock ticks or a key, the key taken
    ticks_leave_key,  // 36 clock ticks or a key, the key left waiting
    two_seconds,      // wait_seconds(2)
};

struct ProgramBanner {
    const char* version;
    BannerLayout layout;
    BannerPause pause;
    const char* notice;
    const char* rights;
};

extern const ProgramBanner kSavlintBanner;
extern const ProgramBanner kPlotqBanner;
extern const ProgramBanner kQlxxrefBanner;
extern const ProgramBanner kMpickBanner;

// "Www Mmm dd hh:mm:ss yyyy" from the compiler's __DATE__ and __TIME__, so
// each program carries the time its own main was built.
using BuildStamp = std::array<char, 25>;
constexpr BuildStamp make_build_stamp(const char* date, const char* time) {
    constexpr const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    constexpr const char* days = "SunMonTueWedThuFriSat";
    int month = 0;
    while (month < 11 &&
           !(months[month * 3] == date[0] && months[month * 3 + 1] == date[1] && months[month * 3 + 2] == date[2]))
        ++month;
    int day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
    int year = (date[7] - '0') * 1000 + (date[8] - '0') * 100 + (date[9] - '0') * 10 + (date[10] - '0');
    constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = month < 2 ? year - 1 : year;
    int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[month] + day) % 7;
    BuildStamp s{};
    auto put3 = [&](int at, const char* from) {
        s[at] = from[0];
        s[at + 1] = from[1];
        s[at + 2] = from[2];
    };
    put3(0, days + weekday * 3);
    s[3] = ' ';
    put3(4, months + month * 3);
    s[7] = ' ';
    s[8] = date[4];
    s[9] = date[5];
    s[10] = ' ';
    for (int i = 0; i < 8; ++i) s[11 + i] = time[i];
    s[19] = ' ';
    for (int i = 0; i < 4; ++i) s[20 + i] = date[7 + i];
    s[24] = '\0';
    return s;
}

// The banner text as it is written to standard error.
std::string format_banner(const ProgramBanner& banner, std::string_view name, std::string_view stamp);

// With an empty name: returns the version string, writes nothing and does not
// pause. Otherwise writes the banner to standard error, pauses, returns "".
std::string show_version_banner(const ProgramBanner& banner, std::string_view name, std::string_view stamp);

// The pause's key check: waits at most wait_ms for a key; true when one is
// waiting (or input has ended), having taken it when take_key is set. A screen
// program sets its own once the kit owns the keyboard; null: standard input.
using KeyProbe = bool (*)(int wait_ms, bool take_key);
void set_key_probe(KeyProbe probe);

// Standard input (console_key_probe in console.h): a terminal is read in
// non-canonical, no-echo mode, restored after, also when a signal ends the
// program during the wait; other input ends the wait when ready or at its
// end (one byte taken).
bool stdin_key_probe(int wait_ms, bool take_key);

// The pause by clock ticks (about 18.2 a second): ends when the count has
// passed the start by more than the ticks, or at once when the probe reports a key.
void pause_ticks(int ticks, bool take_key);

}  // namespace qpt
