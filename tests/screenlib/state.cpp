#include "screenlib/state.h"

#include "screenlib/screenlib.h"  // the umbrella compiles

#include "screenlib/colors.h"
#include "screenlib/keyline.h"
#include "screenlib/lang.h"
#include "screenlib/setup.h"
#include "tests/screenlib/help_fixture.h"

namespace {

using namespace helptest;

// One reset brings every module back to a fresh run's state, and a help key
// table made before is freed (the sanitizer build checks) and made anew.
TEST_F(HelpTest, ResetLibraryStartsEveryModuleAfresh) {
    help_file("FOO.HLP", "text\r\n");
    start("Esc Esc Esc");
    scr::show_help("FOO.HLP", 1);
    ASSERT_TRUE(scr::help_state().made);
    scr::set_current_help_name("FOO.HLP");
    scr::msg_continue("note", 0);
    scr::key_help_line("F1,Help");
    scr::color_state().sound = 0;
    scr::get_lang_index();
    scr::lib_settings().start_dir = "C:\\";

    scr::reset_library();
    EXPECT_FALSE(scr::help_state().made);
    EXPECT_EQ(scr::help_state().keys, nullptr);
    EXPECT_EQ(scr::help_dir(), "\\desc\\");
    EXPECT_EQ(scr::current_help_name(), nullptr);
    EXPECT_TRUE(scr::message_state().message_first);
    EXPECT_FALSE(scr::key_line_state().defined);
    EXPECT_EQ(scr::color_state().sound, 1);
    EXPECT_FALSE(scr::lang_state().stored);
    EXPECT_EQ(scr::lib_settings().start_dir, "");

    scr::set_help_dir("C:\\HLP");
    scr::show_help("FOO.HLP", 1);
    EXPECT_TRUE(scr::help_state().own_keys);
    EXPECT_EQ(screens(log()).size(), 3u);
}

}  // namespace
