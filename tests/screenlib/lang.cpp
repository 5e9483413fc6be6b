/*
 * Puts LANG and QPT_LANG into the process environment, reloads the settings and checks the index
 * that results: 1 for NO, 2 for He, 3 for sv and 0 for the rest.
 */
#include "screenlib/lang.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/settings.h"

namespace {

TEST(LangIndex, ReadsLangAndItsOverride) {
    struct Case {
        const char* lang;       // nullptr: unset
        const char* override_;  // nullptr: unset
        int index;
    };
    // The whole value must match: no_NO.UTF-8 gives 0 although NO gives 1. A set override wins
    // even when it yields 0, as us does over no.
    const Case cases[] = {
        {"us", nullptr, 0},       {"NO", nullptr, 1},    {"He", nullptr, 2},          {"sv", nullptr, 3},
        {"de", nullptr, 0},       {nullptr, nullptr, 0}, {"en_US.UTF-8", nullptr, 0}, {"no_NO.UTF-8", nullptr, 0},
        {"en_US.UTF-8", "sv", 3}, {"no", "us", 0},       {nullptr, "NO", 1},
    };
    for (const Case& c : cases) {
        if (c.lang)
            setenv("LANG", c.lang, 1);
        else
            unsetenv("LANG");
        if (c.override_)
            setenv("QPT_LANG", c.override_, 1);
        else
            unsetenv("QPT_LANG");
        qpt::reload_settings();
        EXPECT_EQ(scr::lang_index(), c.index) << (c.lang ? c.lang : "-") << '/' << (c.override_ ? c.override_ : "-");
    }
    // The environment outlives the test, so both variables are removed and the settings read
    // again.
    unsetenv("QPT_LANG");
    unsetenv("LANG");
    qpt::reload_settings();
}

}  // namespace
