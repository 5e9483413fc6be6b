// The library's set-up and shutdown: the directories it settles, the base
// window, and what the shutdown changes and deletes.
#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "common/settings.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/help.h"
#include "screenlib/lang.h"
#include "screenlib/messages.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "tests/support/testutil.h"

namespace {

// Gives each test a temporary drive C with WORK as the current directory and OTHER beside it. The
// library is reset both before and after, because its settings outlive a single test.
class LibSetup : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    void SetUp() override {
        scr::reset_library();
        testutil::make_dirs(tmp / "WORK");
        testutil::make_dirs(tmp / "OTHER");
        dos::init_drives("C=" + tmp.path(), tmp / "WORK");
        kit::kit_test_start("");
    }
    // QPT_LANG has to go before the settings are reloaded; the other way round, the reload would
    // pick the test's language up again for later tests.
    void TearDown() override {
        ::unsetenv("QPT_LANG");
        qpt::reload_settings();
        scr::reset_library();
    }
};

TEST_F(LibSetup, DescriptionAndHelpDirectories) {
    // The description directory gets a slash only where the given path lacks one, so "c:/QPT2" and
    // "c:/QPT2/" both end as "c:/QPT2/". The help directory is that result with a backslash always
    // added. With no directory given, "/desc/" stands in.
    struct Case {
        const char* dir;
        const char* desc;
        const char* help;
    } cases[] = {
        {"c:\\QPT2", "c:\\QPT2/", "c:\\QPT2/\\"},
        {"c:/QPT2", "c:/QPT2/", "c:/QPT2/\\"},
        {"c:/QPT2/", "c:/QPT2/", "c:/QPT2/\\"},
        {nullptr, "/desc/", "/desc/\\"},
    };
    for (const Case& c : cases) {
        scr::reset_library();
        scr::scr_lib_init(c.dir);
        SCOPED_TRACE(c.dir ? c.dir : "none");
        EXPECT_EQ(scr::lib_settings().desc_dir, c.desc);
        EXPECT_EQ(scr::help_dir(), c.help);
        EXPECT_EQ(scr::lib_settings().start_dir, "C:\\WORK");
        EXPECT_EQ(scr::lib_settings().store_path, tmp / "WORK/STRINGS.KVT");
        // A new store is not empty: it is 640 bytes, all 0xFF.
        EXPECT_EQ(testutil::read_file(tmp / "WORK/STRINGS.KVT"), std::string(640, '\xff'));
    }
}

// The separator and the fallback directory are arguments, so the same function serves backslash
// paths: "c:\QPT2" becomes "c:\QPT2\", and null gives the fallback unchanged.
TEST_F(LibSetup, VariantStepsWithBackslashes) {
    scr::init_desc_dir("c:\\QPT2", '\\', "\\desc\\");
    EXPECT_EQ(scr::lib_settings().desc_dir, "c:\\QPT2\\");
    scr::init_desc_dir(nullptr, '\\', "\\desc\\");
    EXPECT_EQ(scr::lib_settings().desc_dir, "\\desc\\");
}

TEST_F(LibSetup, StoresTheLanguageIndex) {
    ::setenv("QPT_LANG", "SV", 1);
    qpt::reload_settings();
    scr::scr_lib_init("c:\\QPT2");
    ::setenv("QPT_LANG", "no", 1);
    // The settings now say "no", yet the index stays LANG_SV: it is fixed at set-up and does not
    // follow later reloads.
    qpt::reload_settings();
    EXPECT_EQ(scr::get_lang_index(), scr::LANG_SV);
}

TEST_F(LibSetup, BaseWindowCoversTheScreenOnce) {
    scr::scr_lib_init("c:\\QPT2");
    const kit::KitWindow& base = scr::base_window();
    EXPECT_TRUE(base.shown);
    EXPECT_EQ(base.attr, 43);
    EXPECT_EQ(base.options & (kit::KIT_WOPT_CLEAR_EOL | kit::KIT_WOPT_SAVE_UNDER), 0u);
    // Two opposite corners, (0,0) and (24,79), stand for the whole 25 by 80 screen.
    EXPECT_EQ(kit::kit_screen_attr(0, 0), kit::kit_attribute_byte(43));
    EXPECT_EQ(kit::kit_screen_attr(24, 79), kit::kit_attribute_byte(43));
    // A second set-up does not paint the screen again.
    kit::KitWindow w;
    // A window in attribute 46 marks the screen; had the second call painted again, cell (3,3)
    // would be back at 43.
    kit::kit_window_define(w, 3, 3, 1, 5, 46, nullptr);
    kit::kit_window_show(w);
    scr::make_base_window();
    EXPECT_EQ(kit::kit_screen_attr(3, 3), kit::kit_attribute_byte(46));
}

TEST_F(LibSetup, ShutdownGoesBackAndDeletesTheStoreThere) {
    scr::scr_lib_init("c:\\QPT2");
    testutil::write_file(tmp / "WORK/STRINGS.KVT", "store");
    testutil::write_file(tmp / "OTHER/STRINGS.KVT", "not ours");
    // Shutdown is called from another directory holding a file of the same name, so deleting by
    // bare name in the current directory would remove the wrong one.
    ASSERT_EQ(dos::change_dir("C:\\OTHER"), 0);
    EXPECT_EQ(scr::scr_lib_exit(), 0);
    EXPECT_EQ(dos::get_cwd(), "C:\\WORK");
    EXPECT_FALSE(testutil::file_exists(tmp / "WORK/STRINGS.KVT"));
    EXPECT_TRUE(testutil::file_exists(tmp / "OTHER/STRINGS.KVT"));
    // Nothing left to delete.
    EXPECT_EQ(scr::scr_lib_exit(), -1);
}

// Without a set-up there is no start directory to return to and no store of the library's own, so
// a file that merely has the store's name survives. The result is 0, not the -1 of a repeated
// shutdown.
TEST_F(LibSetup, ShutdownBeforeSetUpTouchesNothing) {
    testutil::write_file(tmp / "WORK/STRINGS.KVT", "someone else's");
    ASSERT_EQ(dos::change_dir("C:\\OTHER"), 0);
    EXPECT_EQ(scr::scr_lib_exit(), 0);
    EXPECT_EQ(dos::get_cwd(), "C:\\OTHER");
    EXPECT_TRUE(testutil::file_exists(tmp / "WORK/STRINGS.KVT"));
}

TEST_F(LibSetup, FatalMessageBeforeTheStartDirectoryStillDeletesTheStore) {
    // As when no memory is left for the start directory: the store is made,
    // then the fatal message ends the program.
    kit::kit_test_start("Esc");
    // Only the store is made here, so the start directory is still unset when the message ends the
    // program.
    scr::init_field_store();
    ASSERT_TRUE(testutil::file_exists(tmp / "WORK/STRINGS.KVT"));
    ASSERT_EQ(dos::change_dir("C:\\OTHER"), 0);
    // The fatal message ends the program by throwing ProgramExit; -1 would remain if nothing were
    // thrown.
    int code = -1;
    try {
        scr::msg_continue("out of memory", scr::MSG_FATAL);
    } catch (const qpt::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(testutil::file_exists(tmp / "WORK/STRINGS.KVT"));
    EXPECT_EQ(dos::get_cwd(), "C:\\OTHER") << "no start directory to go back to";
}

TEST_F(LibSetup, LongStartDirectoryIsKeptWhole) {
    std::string deep = "WORK";
    std::string dos_deep = "C:\\WORK";
    // Each step adds nine characters, so the DOS path grows from 7 to 7 + 12 * 9 = 115, well past
    // 66. The digit wraps after 9 to keep every name at eight characters; the repeats do no harm
    // because the directories are nested.
    for (int i = 0; i < 12; ++i) {
        deep += "/DIRNAME" + std::to_string(i % 10);
        dos_deep += "\\DIRNAME" + std::to_string(i % 10);
    }
    testutil::make_dirs(tmp / deep);
    ASSERT_EQ(dos::change_dir(dos_deep), 0);
    ASSERT_GT(dos_deep.size(), 66u);
    scr::scr_lib_init(nullptr);
    EXPECT_EQ(scr::lib_settings().start_dir, dos_deep);
    testutil::write_file(tmp / (deep + "/STRINGS.KVT"), "store");
    ASSERT_EQ(dos::change_dir("C:\\OTHER"), 0);
    EXPECT_EQ(scr::scr_lib_exit(), 0);
    EXPECT_EQ(dos::get_cwd(), dos_deep);
    EXPECT_FALSE(testutil::file_exists(tmp / (deep + "/STRINGS.KVT")));
}

}  // namespace
