#include "common/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The language index, read once for the kit's code page and the screen
// library's national letters: QPT_LANG when set, else LANG; the two letters
// in any case, nothing longer.
TEST(Settings, LanguageIndexFromQptLangElseLang) {
    using S = qpt::Settings;
    struct Case {
        const char* qpt_lang;
        const char* lang;
        S::Language want;
    };
    const Case cases[] = {
        {nullptr, nullptr, S::LANGUAGE_US},
        {"no", nullptr, S::LANGUAGE_NO},
        {"No", "us", S::LANGUAGE_NO},
        {"nO", nullptr, S::LANGUAGE_NO},
        {"HE", nullptr, S::LANGUAGE_HE},
        {"sV", nullptr, S::LANGUAGE_SV},
        {"us", "no", S::LANGUAGE_US},
        {"", "NO", S::LANGUAGE_NO},
        {nullptr, "sv", S::LANGUAGE_SV},
        {"no_NO", nullptr, S::LANGUAGE_US},
        {"n", nullptr, S::LANGUAGE_US},
        {"de", "no", S::LANGUAGE_US},
        {nullptr, "nb_NO.UTF-8", S::LANGUAGE_US},
    };
    for (const Case& c : cases) {
        if (c.qpt_lang)
            ::setenv("QPT_LANG", c.qpt_lang, 1);
        else
            ::unsetenv("QPT_LANG");
        if (c.lang)
            ::setenv("LANG", c.lang, 1);
        else
            ::unsetenv("LANG");
        qpt::reload_settings();
        EXPECT_EQ(qpt::settings().language_index(), c.want)
            << "QPT_LANG=" << (c.qpt_lang ? c.qpt_lang : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
    ::unsetenv("QPT_LANG");
    ::unsetenv("LANG");
    qpt::reload_settings();
}

}  // namespace
