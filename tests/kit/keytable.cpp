// Key tables with callbacks, the view routines and the viewer loop.
#include <gtest/gtest.h>

#include "common/program_exit.h"
#include "kit/kit.h"

using namespace kit;

namespace {

std::vector<int> g_seen;
int record(KitEvent& ev) {
    g_seen.push_back(ev.key);
    return 1;
}

KitMemFile* numbered(int rows, int cols) {
    KitMemFile* mf = mf_def(rows, cols);
    for (int r = 0; r < rows; ++r) {
        std::string t = "L" + std::to_string(r);
        t.resize(static_cast<size_t>(cols), '.');
        mf_rowrpl(mf, r, t.c_str());
    }
    return mf;
}

}  // namespace

TEST(KeyTable, BindLookupDefaultAndCapacity) {
    kit_test_start();
    KitKeyTable* t = kit_key_table_create(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(kit_key_bind(t, KEY_ESC, kit_key_escape), 1);
    EXPECT_EQ(kit_key_bind(t, KIT_KEY_DEFAULT, kit_key_beep), 1);
    EXPECT_EQ(kit_key_bind(t, KEY_UP, record), 0);           // full
    EXPECT_EQ(kit_key_bind(t, KEY_ESC, kit_key_select), 1);  // rebinding takes no entry
    EXPECT_EQ(kit_key_lookup(t, KEY_ESC), &kit_key_select);
    EXPECT_EQ(kit_key_lookup(t, 'x'), &kit_key_beep);
    EXPECT_EQ(kit_key_lookup(nullptr, 'x'), nullptr);
    EXPECT_EQ(kit_key_table_create(0), nullptr);
    kit_key_table_set(t);
    EXPECT_EQ(kit_key_table_current(), t);
    kit_key_table_free(t);
    EXPECT_EQ(kit_key_table_current(), nullptr);
}

TEST(KeyTable, ViewerCallsTheRoutinesBackUntilOneEndsTheRun) {
    kit_test_start("Down Down Down Down PgDn \"x\" Esc");
    g_seen.clear();
    KitKeyTable* t = kit_key_table_create(4);
    kit_key_bind(t, KEY_DOWN, kit_view_line_down);
    kit_key_bind(t, KEY_PGDN, kit_view_page_down);
    kit_key_bind(t, KEY_ESC, kit_key_escape);
    kit_key_bind(t, KIT_KEY_DEFAULT, record);
    kit_key_table_set(t);
    kit_window_write_at(kit_whole_screen(), 2, 0, "under");
    KitMemFile* mf = numbered(10, 6);
    KitWindow w;
    kit_window_define(w, 1, 0, 5, 8, 43, &KIT_BORDER_DOUBLE);  // 3 visible rows
    kit_window_attach_mf(w, mf);
    EXPECT_EQ(kit_run_viewer(w), KIT_EVENT_ESC);
    EXPECT_EQ(g_seen, std::vector<int>{'x'});
    // Two downs move the cursor to the last visible row, two more scroll,
    // a page scrolls by the visible rows: top = 2 + 3.
    EXPECT_EQ(w.view.top, 5);
    EXPECT_EQ(w.cursor_row, 2);
    EXPECT_FALSE(w.shown);
    EXPECT_EQ(kit_screen_row_text(2).substr(0, 5), "under");
    // The screens logged before each key show the view moving.
    std::string log = kit_test_log();
    EXPECT_NE(log.find("\xE2\x95\x91L5....\xE2\x95\x91"), std::string::npos);
    kit_key_table_free(t);
    kit_mf_free(mf);
}

TEST(KeyTable, ViewStepsAndEdges) {
    kit_test_start();
    KitMemFile* mf = numbered(20, 30);
    KitWindow w;
    kit_window_define(w, 0, 0, 6, 12, 43, &KIT_BORDER_SINGLE);  // 4 x 10 visible
    kit_window_attach_mf(w, mf);
    kit_window_show(w);
    KitEvent ev;
    ev.window = &w;

    kit_view_line_up(ev);  // at the top: nothing
    kit_view_column_left(ev);
    EXPECT_EQ(w.view.top + w.view.left + w.cursor_row + w.cursor_col, 0);
    kit_view_page_up(ev);
    EXPECT_EQ(w.view.top, 0);

    // End: last column, then bottom row, then end of the text.
    kit_view_end_step(ev);
    EXPECT_EQ(w.view.left, 20);
    EXPECT_EQ(w.cursor_col, 9);
    EXPECT_EQ(w.cursor_row, 0);
    kit_view_end_step(ev);
    EXPECT_EQ(w.cursor_row, 3);
    EXPECT_EQ(w.view.top, 0);
    kit_view_end_step(ev);
    EXPECT_EQ(w.view.top, 16);
    kit_view_line_down(ev);  // at the end: nothing
    EXPECT_EQ(w.view.top, 16);
    kit_view_column_right(ev);
    EXPECT_EQ(w.view.left, 20);
    EXPECT_EQ(kit_screen_row_text(4).substr(1, 10), "..........");

    // Home: first column, top row, top of the text.
    kit_view_home_step(ev);
    EXPECT_EQ(w.view.left + w.cursor_col, 0);
    EXPECT_EQ(w.cursor_row, 3);
    kit_view_home_step(ev);
    EXPECT_EQ(w.cursor_row, 0);
    EXPECT_EQ(w.view.top, 16);
    kit_view_home_step(ev);
    EXPECT_EQ(w.view.top, 0);
    EXPECT_EQ(kit_screen_row_text(1).substr(1, 10), "L0........");

    // One row past the end with the memory file's option.
    mf->options |= KIT_MF_SCROLL_PAST_END;
    kit_view_page_down(ev);
    kit_view_page_down(ev);
    kit_view_page_down(ev);
    kit_view_page_down(ev);
    kit_view_page_down(ev);
    EXPECT_EQ(w.view.top, 17);
    kit_mf_free(mf);
}

TEST(KeyTable, ScriptRunningOutEndsTheProgramWith99) {
    kit_test_start("Enter");
    EXPECT_EQ(kit_read_key(), KEY_ENTER);
    try {
        kit_read_key();
        FAIL() << "no end";
    } catch (const qpt::ProgramExit& e) {
        EXPECT_EQ(e.code, 99);
    }
    // Both waits were logged, the last one too.
    EXPECT_NE(kit_test_log().find("== screen 2 cursor 0,0 =="), std::string::npos);
}

// Scoped current values nest and come back on every end, a throw included.
TEST(KeyTable, ScopedValuesNestAndComeBack) {
    kit_test_start();
    KitKeyTable* outer = kit_key_table_create(1);
    KitKeyTable* inner = kit_key_table_create(1);
    kit_key_table_set(outer);
    kit_mf_read_mode() = 1;
    {
        ScopedKeyTable a(inner);
        ScopedMfReadMode m(0);
        EXPECT_EQ(kit_key_table_current(), inner);
        EXPECT_EQ(kit_mf_read_mode(), 0u);
        try {
            ScopedKeyTable b(nullptr);
            ScopedMfReadMode n(7);
            throw qpt::ProgramExit{1};
        } catch (const qpt::ProgramExit&) {
        }
        EXPECT_EQ(kit_key_table_current(), inner);
        EXPECT_EQ(kit_mf_read_mode(), 0u);
    }
    EXPECT_EQ(kit_key_table_current(), outer);
    EXPECT_EQ(kit_mf_read_mode(), 1u);
    kit_key_table_set(nullptr);
    kit_key_table_free(inner);
    kit_key_table_free(outer);
}
