/*
 * Formats a given time as fixed-length text; the version without a time reads the clock, converts
 * it to local time and passes it on.
 */
#include "screenlib/datetime.h"

#include <cstdio>
#include <cstring>

namespace scr {

char* date_time_text(char* buffer, const std::tm& when) {
    int hour = when.tm_hour;
    char suffix = 'a';
    if (hour >= 12) {
        suffix = 'p';
        // Noon keeps its 12: 12:05 shows as "12:05p" and 13:05 as " 1:05p".
        if (hour > 12) hour -= 12;
    }
    // Formatted wide, then cut to the 16 characters a valid time gives.
    char text[64];
    std::snprintf(text, sizeof text, "%2d-%02d-%02d  %2d:%02d%c", when.tm_mon + 1, when.tm_mday,
                  (when.tm_year + 1900) % 100, hour, when.tm_min, suffix);
    std::memcpy(buffer, text, DATE_TIME_BUFFER - 1);
    buffer[DATE_TIME_BUFFER - 1] = '\0';
    return buffer;
}

char* date_time_text(char* buffer) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return date_time_text(buffer, local);
}

}  // namespace scr
