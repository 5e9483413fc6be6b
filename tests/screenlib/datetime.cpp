/*
 * Checks date_time_text against exact strings for fixed times on a twelve-hour dial, and against
 * its length alone for the current time.
 */
#include "screenlib/datetime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 2026 and 12 become 126 and 11.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

TEST(DateTimeText, TwelveHourDial) {
    struct Case {
        std::tm when;
        const char* text;
    };
    const Case cases[] = {
        {at(1991, 3, 7, 13, 5), " 3-07-91   1:05p"},   {at(1991, 3, 7, 12, 30), " 3-07-91  12:30p"},
        {at(1991, 3, 7, 0, 15), " 3-07-91   0:15a"},   {at(1991, 3, 7, 11, 59), " 3-07-91  11:59a"},
        {at(2026, 12, 31, 23, 0), "12-31-26  11:00p"},
    };
    for (const Case& c : cases) {
        char buf[scr::DATE_TIME_BUFFER];
        EXPECT_STREQ(scr::date_time_text(buf, c.when), c.text);
    }
    char now[scr::DATE_TIME_BUFFER];
    // The text depends on the clock here, its width does not.
    EXPECT_EQ(std::strlen(scr::date_time_text(now)), 16u);
}

}  // namespace
