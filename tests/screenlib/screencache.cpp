/*
 * Loads small generated screens into the cache, pushes them out again and compares the field-value
 * store byte for byte with images built by hand. A screen's values reach the store when it is
 * evicted and come back into its fields at the next load, so the usual path is to type into a held
 * table, evict, and load again. make_store has to come first, or typed values are lost with the
 * eviction. The order of loads matters, because it decides which screen is the least recently
 * used.
 */
#include "screenlib/screencache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "screen_fixture.h"

namespace {

using screentest::Load;

// One file of screens 1..n, each of `fields` text fields of width 4 whose
// defaults name the screen ("S1", "S2", ...).
std::string screens(int n, int fields = 1, int width = 4) {
    // The column wraps at 60, so a field of width 4 ends at column 63 at the latest and is not cut
    // at the screen's edge. A screen's block in the store is then fields * width bytes: 100 fields
    // of 4 make 400.
    std::string s;
    for (int i = 1; i <= n; ++i) {
        s += "H," + std::to_string(i) + ",1,\"Screen " + std::to_string(i) + "\",0,2,1,10,78\n";
        for (int f = 0; f < fields; ++f)
            s += "F,3," + std::to_string(f % 60) + "," + std::to_string(width) + ",4,\"S" + std::to_string(i) + "\"\n";
    }
    return s;
}

using Entry = std::array<int, 4>;

void put16(std::string& s, std::size_t at, int v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A store as the layout gives it: the header's entries, then bytes.
std::string store(const std::vector<Entry>& entries, const std::string& blocks = "") {
    // The header has room for 80 entries of four 16-bit numbers, 8 bytes apiece, hence 640. An
    // entry holds file, screen, offset of the block from the start of the store, and length. An
    // unused entry keeps 0xFF in its bytes, so store({}) is an empty store.
    std::string s(640, '\xFF');
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (int k = 0; k < 4; ++k) put16(s, i * 8 + k * 2, entries[i][k]);
    return s + blocks;
}

std::string bytes(const char* text, std::size_t n) { return std::string(text, n); }

class ScreenCache : public screentest::ScreenTest {
protected:
    std::string stored() { return testutil::read_file(store_path()); }
    // Clears the whole width first, so nothing of the default stays behind a shorter text: "x"
    // over "S1" leaves x and three zeros. The text must not be longer than the field. ST_CHANGED
    // is not set here, yet the values are saved, so saving does not depend on that bit.
    void type(const Load& l, int field, const char* text) {
        std::memset(l[field].value, 0, static_cast<std::size_t>(l[field].width));
        std::memcpy(l[field].value, text, std::strlen(text));
    }
};

TEST_F(ScreenCache, TwentyFirstScreenEvictsTheFirstAndItsValuesComeBack) {
    dsc(100, screens(21));
    make_store();
    EXPECT_EQ(stored(), store({}));
    Load first = load(100, 1);
    type(first, 0, "ab");
    for (int i = 2; i <= 20; ++i) ASSERT_EQ(load(100, i).result, scr::SCREEN_LOADED);
    EXPECT_EQ(stored(), store({}));
    // Eviction writes where the store was made, whatever the current
    // directory is now.
    ASSERT_EQ(dos::change_dir("C:\\QPT2"), 0);
    ASSERT_EQ(load(100, 21).result, scr::SCREEN_LOADED);
    EXPECT_EQ(scr::find_cached_screen(100, 1), nullptr);
    EXPECT_EQ(stored(), store({{100, 1, 640, 4}}, bytes("ab\0\0", 4)));

    // Loading it again evicts screen 2 (now the least recently used).
    Load again = load(100, 1);
    ASSERT_EQ(again.result, scr::SCREEN_LOADED);
    EXPECT_EQ(screentest::value_bytes(again[0]), bytes("ab\0\0", 4));
    EXPECT_EQ(again[0].value[4], '\0');
    // Screen 2 was not typed into, but its default is saved like a typed value. Its block goes
    // behind the first one, at 640 + 4 = 644.
    EXPECT_EQ(stored(), store({{100, 1, 640, 4}, {100, 2, 644, 4}}, bytes("ab\0\0S2\0\0", 8)));
}

TEST_F(ScreenCache, SecondSaveOverwritesTheBlockInPlace) {
    dsc(100, screens(3, 2));
    make_store();
    Load a = load(100, 1);
    load(100, 2);
    type(a, 1, "one");
    ASSERT_EQ(scr::evict_screen(), 1);
    a = load(100, 1);
    EXPECT_STREQ(a[1].value, "one");
    load(100, 3);
    // Fills the field to its full width with no zero inside it, so the block must be copied by
    // width and not as a C string.
    std::memcpy(a[0].value, "XYZW", 4);
    scr::evict_screen();  // screen 2
    scr::evict_screen();  // screen 1
    // Screen 2 is new to the store and gets 648. Screen 1 keeps its block at 640, because its
    // length of 2 * 4 = 8 bytes has not changed.
    EXPECT_EQ(stored(), store({{100, 1, 640, 8}, {100, 2, 648, 8}}, bytes("XYZWone\0S2\0\0S2\0\0", 16)));
}

TEST_F(ScreenCache, EvictionNeedsTwoScreens) {
    dsc(100, screens(2));
    EXPECT_EQ(scr::evict_screen(), 0);
    load(100, 1);
    EXPECT_EQ(scr::evict_screen(), 0);
    EXPECT_NE(scr::find_cached_screen(100, 1), nullptr);
}

TEST_F(ScreenCache, TwoScreensOfHundredFields) {
    dsc(100, screens(2, 100));
    make_store();
    Load a = load(100, 1);
    // Two hundred fields exceed the 192 shared slots, although two screens are far below the limit
    // of twenty, so the slots alone force this eviction.
    Load b = load(100, 2);
    ASSERT_EQ(b.result, scr::SCREEN_LOADED);
    EXPECT_EQ(b.count, 100);
    EXPECT_EQ(scr::find_cached_screen(100, 1), nullptr);
    EXPECT_EQ(scr::screen_cache_state().slots_in_use, 100);
    EXPECT_EQ(stored().size(), 640u + 400u);
    for (int i = 0; i < 100; ++i) EXPECT_STREQ(b[i].value, "S2");
}

TEST_F(ScreenCache, HeldTablesStayRightWhileAnotherScreenIsEvicted) {
    dsc(100, screens(4, 150));
    dsc(101, screens(3, 20));
    ASSERT_EQ(load(100, 1).result, scr::SCREEN_LOADED);  // 150 slots
    Load a = load(101, 1);
    Load b = load(101, 2);
    ASSERT_EQ(scr::screen_cache_state().slots_in_use, 190);
    Load c = load(101, 3);  // the 191st to 210th: screen 100/1 goes
    ASSERT_EQ(c.result, scr::SCREEN_LOADED);
    EXPECT_EQ(scr::find_cached_screen(100, 1), nullptr);
    for (int i = 0; i < 20; ++i) {
        EXPECT_STREQ(a[i].value, "S1");
        EXPECT_STREQ(b[i].value, "S2");
        EXPECT_STREQ(c[i].value, "S3");
    }
    EXPECT_EQ(scr::find_screen_of_table(a.table)->screen, 1);
    EXPECT_EQ(scr::find_screen_of_table(b.table)->screen, 2);
    EXPECT_EQ(scr::find_screen_of_table(b.table + 5)->screen, 2);
    Load a2 = load(101, 1);
    EXPECT_EQ(a2.result, scr::SCREEN_CACHED);
    EXPECT_EQ(a2.table, a.table);
    // The shared records are the 60 in use, each owned once.
    std::vector<scr::screen_field*> seen;
    for (const Load* l : {&a, &b, &c})
        for (int i = 0; i < 20; ++i) seen.push_back(l->table[i]);
    // Sorting brings equal pointers together, so unique would return an earlier end if two tables
    // shared a record.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST_F(ScreenCache, DropScreen) {
    dsc(100, screens(4));
    make_store();
    // Never saved: dropped, it comes back with its defaults.
    Load a = load(100, 1);
    load(100, 2);
    type(a, 0, "new");
    EXPECT_EQ(scr::drop_screen(100, 1), 1);
    EXPECT_EQ(scr::find_cached_screen(100, 1), nullptr);
    EXPECT_EQ(stored(), store({}));
    EXPECT_STREQ(load(100, 1).table[0]->value, "S1");

    // Saved once: dropped, it gets the earlier save back.
    a = load(100, 1);
    type(a, 0, "v1");
    load(100, 2);
    scr::evict_screen();
    a = load(100, 1);
    type(a, 0, "v2");
    EXPECT_EQ(scr::drop_screen(100, 1), 1);
    EXPECT_STREQ(load(100, 1).table[0]->value, "v1");

    // Not cached: nothing changes.
    scr::screen_cache_entry* head = scr::cache_head();
    EXPECT_EQ(scr::drop_screen(100, 4), 0);
    EXPECT_EQ(scr::cache_head(), head);

    // The only one cached stays, and is not saved when evicted later.
    fresh();
    make_store();
    a = load(100, 3);
    type(a, 0, "no");
    // The result 0 means the screen is still cached, but the drop has an effect all the same: the
    // eviction below removes the screen without writing "no" to the store.
    EXPECT_EQ(scr::drop_screen(100, 3), 0);
    ASSERT_EQ(load(100, 3).result, scr::SCREEN_CACHED);
    load(100, 4);
    EXPECT_EQ(scr::evict_screen(), 1);
    EXPECT_EQ(stored(), store({}));
}

TEST_F(ScreenCache, EightyFirstSavedScreenEndsTheProgram) {
    dsc(100, screens(101));
    make_store();
    // Twenty screens stay cached, so 100 loads cause 80 evictions and fill the header's 80 entries
    // exactly. The next load has to evict screen 81, for which no entry is left.
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(load(100, i).result, scr::SCREEN_LOADED) << i;
    EXPECT_EQ(stored().size(), 640u + 80u * 4u);
    messages();
    int code = -1;
    try {
        load(100, 101);
    } catch (const qpt::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Too many screens"});
    // The fatal end runs the library's shutdown, which deletes the store.
    EXPECT_FALSE(testutil::file_exists(store_path()));
}

TEST_F(ScreenCache, DamagedStoresAreNeitherTrustedNorOverwritten) {
    dsc(100, screens(3));
    make_store();
    struct Case {
        const char* what;
        std::string before;
        std::string after_save;  // the store after screen 1 is evicted
        std::string read_back;   // screen 1's value when loaded again
    };
    const std::string tail = bytes("S1\0\0", 4);
    // Where before and after_save are equal, the save was refused and the store left as it was.
    // The fifth case is a save that succeeds: the last block ends at 700 + 4 = 704, so the new one
    // starts there. In the last case the new block would start at 32000 + 766 = 32766 and end at
    // 32770, beyond what a signed 16-bit offset can hold.
    const std::vector<Case> cases = {
        {"a short header", std::string(100, '\xFF'), std::string(100, '\xFF'), "S1"},
        {"a block of another length", store({{100, 1, 640, 9}}, "abcdefghi"), store({{100, 1, 640, 9}}, "abcdefghi"),
         "S1"},
        {"a block before the header", store({{100, 1, 2, 4}}), store({{100, 1, 2, 4}}), "S1"},
        {"a block past the offset limit", store({{100, 1, 32766, 4}}), store({{100, 1, 32766, 4}}), "S1"},
        {"another screen's block further on", store({{100, 9, 700, 4}}, std::string(64, '-')),
         store({{100, 9, 700, 4}, {100, 1, 704, 4}}, std::string(64, '-') + tail), "S1"},
        {"a new block reaching 32768", store({{100, 9, 32000, 766}}), store({{100, 9, 32000, 766}}), "S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        make_store();
        testutil::write_file(store_path(), c.before);
        load(100, 1);
        load(100, 2);
        scr::evict_screen();
        EXPECT_EQ(stored(), c.after_save);
        EXPECT_STREQ(load(100, 1).table[0]->value, c.read_back.c_str());
    }
}

TEST_F(ScreenCache, ShortBlockGivesBackTheFieldsReadWhole) {
    dsc(100, screens(1, 3));
    make_store();
    // The entry promises 3 * 4 = 12 bytes and the file has 6: AAAA fills the first field, BB is
    // half a field and is not used, and nothing is left for the third.
    testutil::write_file(store_path(), store({{100, 1, 640, 12}}, "AAAABB"));
    Load l = load(100, 1);
    EXPECT_EQ(screentest::value_bytes(l[0]), "AAAA");
    EXPECT_STREQ(l[1].value, "S1");
    EXPECT_STREQ(l[2].value, "S1");
}

TEST_F(ScreenCache, NoStoreNoSave) {
    dsc(100, screens(2));
    Load a = load(100, 1);
    type(a, 0, "x");
    load(100, 2);
    EXPECT_EQ(scr::evict_screen(), 1);
    EXPECT_STREQ(load(100, 1).table[0]->value, "S1");
}

TEST_F(ScreenCache, StoreIsMadeWithoutFollowingALink) {
    make_store();
    EXPECT_EQ(stored(), std::string(640, '\xFF'));
    EXPECT_EQ(scr::lib_settings().store_path, store_path());
    ::unlink(store_path().c_str());
    testutil::write_file(tmp / "target", "keep");
    ASSERT_EQ(::symlink((tmp / "target").c_str(), store_path().c_str()), 0);
    // The link must be refused and not opened, or the new header would overwrite the target. The
    // failure also clears store_path.
    EXPECT_EQ(scr::create_field_store(), -1);
    EXPECT_EQ(scr::lib_settings().store_path, "");
    EXPECT_EQ(testutil::read_file(tmp / "target"), "keep");
    ::unlink(store_path().c_str());
    // Opening a FIFO for writing can wait for a reader, so this has to fail at once instead of
    // hanging the test.
    ASSERT_EQ(::mkfifo(store_path().c_str(), 0600), 0);
    EXPECT_EQ(scr::create_field_store(), -1);
    ::unlink(store_path().c_str());
    testutil::make_dirs(store_path());
    EXPECT_EQ(scr::create_field_store(), -1);
}

TEST_F(ScreenCache, PageTitles) {
    dsc(100,
        "H,1,1,\"First\",0,2,1,10,78\nF,3,3,3,4\nH,1,2,,0,2,1,10,78\nF,3,3,3,4\n"
        "H,1,3,\"\",0,2,1,10,78\nF,3,3,3,4\n");
    load(100, 1);
    char text[80] = "junk";
    EXPECT_EQ(scr::get_page_title(100, 1, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "First");
    std::strcpy(text, "junk");
    EXPECT_EQ(scr::get_page_title(100, 1, 2, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(scr::get_page_title(100, 1, 3, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // The screen has three pages and a screen can have eight: 4 and 8 are page numbers not in use,
    // while 0, 9 and -1 lie outside the range.
    for (int page : {0, 4, 8, 9, -1}) EXPECT_EQ(scr::get_page_title(100, 1, page, text, sizeof text), -1) << page;
    EXPECT_EQ(scr::get_page_title(100, 2, 1, text, sizeof text), -1);
    char small[3];
    EXPECT_EQ(scr::get_page_title(100, 1, 1, small, sizeof small), 0);
    EXPECT_STREQ(small, "Fi");
}

TEST_F(ScreenCache, AnyFieldChanged) {
    dsc(100, screens(1, 3));
    Load l = load(100, 1);
    EXPECT_EQ(scr::any_field_changed(l.table, 3), 0);
    l[2].state |= scr::ST_CHANGED;
    EXPECT_EQ(scr::any_field_changed(l.table, 2), 0);
    EXPECT_EQ(scr::any_field_changed(l.table, 3), 1);
    scr::store_header h;
    // This is not the first entry, so the search has to go on past the ones before it. The result
    // is the entry's third number, the offset.
    h[3] = {100, 1, 700, 4};
    EXPECT_EQ(scr::find_saved_screen(100, 1, h), 700);
    EXPECT_EQ(scr::find_saved_screen(100, 2, h), -1);
}

}  // namespace
