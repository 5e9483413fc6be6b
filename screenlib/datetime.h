// The date and time text of a printed page header.
#pragma once

#include <ctime>

namespace scr {

constexpr int DATE_TIME_BUFFER = 17;  // 16 characters and the terminator

// "%2d-%02d-%02d  %2d:%02d%c" of the local time now: month, day, year within
// the century, hour on a 12-hour dial, minute, 'a' or 'p'. The first hour
// after midnight shows as 0. Returns the buffer (at least 17 bytes).
char* date_time_text(char* buffer);

// The same for a given time.
char* date_time_text(char* buffer, const std::tm& when);

}  // namespace scr
