// The interactive road's pieces in-process on the headless backend.
#include "savlint/interactive.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "common/settings.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "savlint/checker.h"
#include "savlint/program.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "tests/screenlib/snapshot.h"
#include "tests/support/testutil.h"

namespace {

// Gives each test its own directory as drive C:, with WORK as the current directory, so the error
// list lands in WORK/SLV_ERRS wherever the checked file lies.
class Interactive : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    void SetUp() override {
        scr::reset_library();
        slv::reset_checker_state();
        testutil::make_dirs(tmp / "WORK/SUB");
        dos::init_drives("C=" + tmp.path(), tmp / "WORK");
    }
    // The variables go before the reload, otherwise the settings would be read again with this
    // test's values and carried into the next one.
    void TearDown() override {
        ::unsetenv("QPT_VIDEO_MODE");
        ::unsetenv("QPT_BACKEND");
        qpt::reload_settings();
        scr::reset_library();
    }
    // Sets the library up and runs the road after the pick with the keys.
    int check(const std::string& file, const std::string& name, const std::string& keys) {
        // The keys are queued before the library starts. STRINGS.KVT exists from scr_lib_init
        // until check_and_show returns, which shows that the road shuts the library down itself;
        // every call therefore needs a fresh init.
        kit::kit_test_start(keys);
        scr::scr_lib_init("C:\\QPT2");
        EXPECT_TRUE(testutil::file_exists(tmp / "WORK/STRINGS.KVT"));
        int rc = slv::check_and_show(file, name);
        EXPECT_FALSE(testutil::file_exists(tmp / "WORK/STRINGS.KVT"));
        shots = snapshot::parse(kit::kit_test_log()).screens;
        return rc;
    }
    // Screens of the latest check() only; each call replaces them.
    std::vector<snapshot::Screen> shots;
};

TEST_F(Interactive, ChecksThePickedFileAndShowsTheList) {
    testutil::write_file(tmp / "WORK/SUB/PLANT.SLV", "X,1;\nD,1;\nD,9999;\n");
    ASSERT_EQ(check("C:\\WORK\\SUB\\PLANT.SLV", "PLANT.SLV", "Esc"), 0);
    EXPECT_EQ(testutil::read_file(tmp / "WORK/SLV_ERRS"),
              testutil::crlf("Line 1 contains errors\nLine 3 contains errors\n\n2 errors found\n"));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_ROW(shots[0].text[1], " ┌4 Lines──────────────────Errors found in PLANT.SLV────────────────23 Columns┐");
    EXPECT_ROW(shots[0].text[2], " │Line 1 contains errors" + std::string(54, ' ') + "│");
}

TEST_F(Interactive, ErrorFileFailures) {
    testutil::write_file(tmp / "WORK/PLANT.SLV", "D,1;\n");
    // A directory with the list's name makes creating the file fail.
    testutil::make_dirs(tmp / "WORK/SLV_ERRS");
    ASSERT_EQ(check("C:\\WORK\\PLANT.SLV", "PLANT.SLV", "Esc"), 1);
    ASSERT_EQ(shots.size(), 1u);  // the message, no viewer
    EXPECT_EQ(shots[0].at(24, 1, 22), slv::MSG_CANNOT_CREATE);
    ::rmdir((tmp / "WORK/SLV_ERRS").c_str());

    // A list that cannot be written whole: said, then what was written is shown.
    std::string slv;
    for (int i = 0; i < 60; ++i) slv += "X,1;\n";
    testutil::write_file(tmp / "WORK/PLANT.SLV", slv);
    struct rlimit kept {};
    ::getrlimit(RLIMIT_FSIZE, &kept);
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    struct rlimit small = kept;
    small.rlim_cur = 1024;
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with an
    // error instead.
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // One Esc for the message, one for the viewer. The limit and the signal are restored before
    // the assertions, since a fatal one would leave the test early.
    int rc = check("C:\\WORK\\PLANT.SLV", "PLANT.SLV", "Esc Esc");
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, old);
    EXPECT_EQ(rc, 1);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].at(24, 1, 46), slv::MSG_INCOMPLETE);
    EXPECT_ROW(shots[1].text[1], "┌──┌41 Lines────────────────Errors found in PLANT.SLV───────────────24 Columns┐");
}

TEST_F(Interactive, MissingFileIsListedAndShown) {
    // A missing file is not a failure of the road: it returns 0 and the list carries the message.
    ASSERT_EQ(check("C:\\WORK\\NONE.SLV", "NONE.SLV", "F10"), 0);
    EXPECT_EQ(testutil::read_file(tmp / "WORK/SLV_ERRS"), testutil::crlf("Couldn't find that SLV file\n"));
    EXPECT_ROW(shots.at(0).text[2], " │Couldn't find that SLV file" + std::string(49, ' ') + "│");
}

TEST_F(Interactive, TextModeKeepsMonochrome) {
    struct Case {
        const char* setting;
        int found, after;
    } cases[] = {{"", 3, 3}, {"7", 7, 7}};
    for (const Case& c : cases) {
        ::setenv("QPT_VIDEO_MODE", c.setting, 1);
        ::setenv("QPT_BACKEND", "headless", 1);
        // The settings must be reloaded after setenv and before kit_start for the new mode to
        // count.
        qpt::reload_settings();
        kit::kit_start();
        EXPECT_EQ(slv::ensure_text_mode(), c.found) << c.setting;
        EXPECT_EQ(kit::kit_get_video_mode(), c.after) << c.setting;
        kit::kit_end();
        ::unsetenv("QPT_BACKEND");
    }
}

}  // namespace
