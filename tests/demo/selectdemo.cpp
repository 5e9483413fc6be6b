// The file selector through selectdemo on the headless backend: the shipped
// screens, key scripts, the printed lists and the screens the operator saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/screenlib/snapshot.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

const std::string kDemo = std::string(QPT_BIN_DIR) + "/selectdemo";

struct DemoRun {
    int code = -1;
    std::string out;
    std::string err;
    snapshot::Log log;
    std::string raw_log;
    // The last screen, and the screen at a given key read.
    const snapshot::Screen& last() const { return log.screens.back(); }
};

// A row of the screen from a column, the box-drawing characters counted as
// one column each.
std::string cols(const snapshot::Screen& s, int row, int col, int len) {
    std::string out;
    const std::string& t = s.text[row];
    int c = 0;
    for (size_t i = 0; i < t.size();) {
        size_t n = 1;
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (b >= 0xF0)
            n = 4;
        else if (b >= 0xE0)
            n = 3;
        else if (b >= 0xC0)
            n = 2;
        if (c >= col && c < col + len) out += t.substr(i, n);
        ++c;
        i += n;
    }
    return out;
}

std::string dashes(int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += "─";
    return line;
}

bool shows(const snapshot::Screen& s, const std::string& text) {
    for (const auto& row : s.text)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// How many logged screens show the text (on any row).
int screens_showing(const DemoRun& r, const std::string& text) {
    int n = 0;
    for (const auto& s : r.log.screens) n += shows(s, text) ? 1 : 0;
    return n;
}

class Selector : public ::testing::Test {
protected:
    void files(const std::vector<std::string>& paths) {
        for (const auto& p : paths) testutil::write_file(tmp / ("d/" + p), "x");
    }
    DemoRun demo(const std::string& keys, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        testutil::write_file(tmp / "keys", keys + "\n");
        std::remove((tmp / "log").c_str());
        testutil::make_dirs(tmp / "d");
        std::vector<std::string> argv = run_as;
        argv.push_back(kDemo);
        argv.insert(argv.end(), args.begin(), args.end());
        testutil::RunOptions o;
        o.cwd = cwd.empty() ? tmp / "d" : cwd;
        o.env = {{"QPT_BACKEND", "headless"},
                 {"QPT_DRIVES", (drive_c.empty() ? std::string() : "C=" + drive_c + ";") + "D=" + tmp / "d"},
                 {"QPT_KEYS", tmp / "keys"},
                 {"QPT_SCREEN_LOG", tmp / "log"},
                 {"QPT_SHELL", "/bin/true"}};
        for (auto& [k, v] : env) o.env[k] = v;
        o.unset = {"QPT_INJECT_DISK_ERROR", "QPT_LANG"};
        auto r = testutil::run(argv, o);
        DemoRun out;
        out.code = r.exit_code;
        out.out = r.out;
        out.err = r.err;
        if (testutil::file_exists(tmp / "log")) {
            out.raw_log = testutil::read_file(tmp / "log");
            out.log = snapshot::parse(out.raw_log);
        }
        return out;
    }
    // The pick as the print queue calls it, from the path.
    DemoRun pick(const std::string& keys, const std::string& path = "D:\\P", const std::string& ext = "DBF",
                 const std::string& max = "-1", const std::string& flags = "0", std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"pick", path, ext,  "Select files to be plotted", "0", "8", "0",
                                         "3",    max,  flags};
        args.insert(args.end(), more.begin(), more.end());
        return demo(keys, args);
    }
    // Generates directory DIR with files F000.DBF ... of count n.
    void generated(const std::string& dir, int n) {
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.DBF", i);
            testutil::write_file(tmp / ("d/" + dir + "/" + name), "");
        }
    }
    TempDir tmp;
    std::string cwd;
    std::vector<std::string> run_as;  // a prefix of the program's argument vector
    std::string drive_c;              // drive C's directory; empty: the shipped one
};

// ---------------------------------------------------------------- get_pf_lst

TEST_F(Selector, ListsWithoutDialogue) {
    files({"P/L1/B.DBF", "P/L1/A.DBF", "P/L1/N.TXT", "P/L2/X.DBF", "P/M/Y.DBF", "P/L3/Z.TXT", "R.DBF"});
    struct Case {
        const char* path;
        const char* pattern;
        const char* out;
    } cases[] = {
        {"D:\\P\\L*", "*.DBF", "result 0\nlist\nD:\\P\\L1|A.DBF|2002\n|B.DBF|0000\nD:\\P\\L2|X.DBF|2001\n"},
        {"d:\\p\\l1", "-", "result 0\nlist\nD:\\P\\L1|A.DBF|2003\n|B.DBF|0000\n|N.TXT|0000\n"},
        {"D:", "*.DBF", "result 0\nlist\nD:|R.DBF|2001\n"},
        {"D:\\", "*.DBF", "result 0\nlist\nD:|R.DBF|2001\n"},
        {"-", "*.DBF", "result 0\nlist\nD:|R.DBF|2001\n"},
        {"D:\\P\\L3", "*.DBF", "result 0\nlist\n"},
        {"D:\\NONE", "*.DBF", "result 0\nlist\n"},
    };
    for (const auto& c : cases) {
        DemoRun r = demo("", {"get", c.path, c.pattern});
        EXPECT_EQ(r.code, 0) << c.path << r.err;
        EXPECT_EQ(r.out, c.out) << c.path;
        EXPECT_TRUE(r.log.screens.empty()) << "no screen is touched";
    }
}

TEST_F(Selector, GetPfLstLeavesOutTooLongPaths) {
    // D:\AAAAAAAA\...\ directories whose full path passes 64 characters.
    std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GG";
    files({deep + "/LONGNAME/X.DBF", deep + "/S/Y.DBF"});
    DemoRun r = demo("", {"get", "D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG\\*", "*.DBF"});
    EXPECT_EQ(r.out,
              "result -1\nlist\nD:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG\\S|Y.DBF|2001\n");
}

// A directory that cannot be read is no empty one: the quiet list leaves it
// out with -1, the interactive load says so on the message line and goes
// on. Run as an ordinary user (a superuser reads every directory).
TEST_F(Selector, UnreadableDirectoriesAreSaid) {
    if (!testutil::ordinary_user_argv(run_as)) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    files({"P/L1/A.DBF", "P/L2/B.DBF"});
    namespace fs = std::filesystem;
    // A copy of the shipped drive C in the test's folder: the ordinary user
    // may not reach the source tree.
    drive_c = tmp / "c";
    fs::copy(std::string(QPT_SOURCE_DIR) + "/data/c", drive_c, fs::copy_options::recursive);
    testutil::open_tree_to_others(tmp.path());
    struct Case {
        const char* locked;
        const char* get_out;
        const char* said;
    } cases[] = {
        {"P/L2", "result -1\nlist\nD:\\P\\L1|A.DBF|2001\n", "Cannot read directory D:\\P\\L2"},
        {"P", "result -1\nlist\n", "Cannot read directory D:\\P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        fs::permissions(tmp / ("d/" + std::string(c.locked)), fs::perms::owner_write | fs::perms::owner_exec);
        DemoRun got = demo("", {"get", "D:\\P\\L*", "*.DBF"});
        DemoRun picked = pick("\"D:\\P\\L*\" F10 Esc Esc Esc Esc");
        fs::permissions(tmp / ("d/" + std::string(c.locked)), fs::perms::all);
        EXPECT_EQ(got.code, 0) << got.err;
        EXPECT_EQ(got.out, c.get_out);
        EXPECT_EQ(screens_showing(picked, c.said), 1) << picked.err;
    }
    DemoRun picked = pick("\"D:\\P\\L*\" F10 Esc");
    EXPECT_TRUE(shows(picked.last(), "2 directories")) << picked.err;
}

TEST_F(Selector, BadArgumentsAreFatal) {
    files({"X.TXT"});  // for a starting list that is not null
    struct Case {
        std::vector<std::string> args;
        const char* first;
        const char* message;
    } cases[] = {
        {{"get", ".", "ABCDEFGHI.DBF"},
         "Passed Path = ||ABCDEFGHI.DBF||",
         "Passed filename pattern too long in get_pf_lst()."},
        {{"get", std::string(65, 'A'), "*.*"}, nullptr, "Passed Path too long in get_pf_lst()."},
        {{"get", "D:\\A\\\\B", "*.*"}, nullptr, "Invalid Path In get_pf_lst()."},
        {{"get", ".", "A.B.C"}, nullptr, "Invalid File Pattern In get_pf_lst()."},
        {{"--start", ".", "*.*", "get", ".", "*.*"}, nullptr, "Passed List Not NULL In get_pf_lst()."},
        {{"pick", ".", "D.F", "T", "0", "8", "0", "3", "-1", "0"},
         nullptr,
         "Invalid Extension Passed In scr_get_pf_lst!"},
    };
    for (const auto& c : cases) {
        DemoRun r = demo("Esc Esc", c.args);
        EXPECT_EQ(r.code, 1) << c.message;
        ASSERT_FALSE(r.log.screens.empty()) << c.message;
        const snapshot::Screen& s = r.last();
        EXPECT_EQ(s.at(24, 1, std::string(c.message).size()), c.message);
        if (c.first) {
            EXPECT_EQ(r.log.screens[0].at(24, 1, std::string(c.first).size()), c.first);
        }
        EXPECT_FALSE(testutil::file_exists(tmp / "d/STRINGS.KVT")) << "the fatal end shuts the library down";
    }
}

// ---------------------------------------------------------------- the list page

TEST_F(Selector, ListPageLayoutAndBorder) {
    files({"P/C.DBF", "P/A.DBF", "P/B.DBF"});
    DemoRun r = pick("\"D:\\P\" Tab \"*.DBF\" F10 Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    const snapshot::Screen& s = r.log.screens.at(r.log.screens.size() - 1);
    // Directory row: the path at inner column 1, "3 files" ending at column 73.
    EXPECT_EQ(cols(s, 7, 2, 76), " D:\\P" + std::string(62, ' ') + "3 files  ");
    EXPECT_EQ(cols(s, 8, 2, 76), " A.DBF          B.DBF          C.DBF" + std::string(40, ' '));
    // The border: counts at its ends, the title centred (26 characters of
    // the 78-wide window start at its column 26).
    EXPECT_EQ(cols(s, 6, 1, 78), "┌──1 directories" + std::string() + dashes(10) + "Select files to be plotted" +
                                     dashes(17) + "3 files─┐");
    EXPECT_EQ(cols(s, 6, 1 + 26, 26), "Select files to be plotted");
    // Attributes: the directory bar 43 over 73 columns, the cursor 47.
    EXPECT_EQ(s.attr[7][3], 0x03);
    EXPECT_EQ(s.attr[7][75], 0x03);
    EXPECT_EQ(s.attr[8][3], 0x20);
    EXPECT_EQ(s.attr[8][18], 0x02);
    EXPECT_EQ(r.out, "result 27\nlist\n");

    // Without the directory paths, and a layout of names only.
    r = demo("\"D:\\P\" Tab \"*.DBF\" F10 Esc", {"pick", "D:\\P", "DBF", "-", "0", "8", "0", "0", "-1", "2"});
    const snapshot::Screen& h = r.last();
    EXPECT_EQ(cols(h, 7, 2, 76), std::string(67, ' ') + "3 files  ");
    EXPECT_EQ(cols(h, 8, 2, 36), "   A         B         C            ");
    EXPECT_EQ(cols(h, 6, 1, 78), "┌──1 directories" + dashes(53) + "3 files─┐");
}

// The first item of the list page's inner row r, as shown.
std::string first_item(const snapshot::Screen& s, int r) {
    std::string item = cols(s, 7 + r, 3, 12);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

// The cursor as (inner row, item column) of the list page, 0,8,0,3 layout.
std::pair<int, int> list_cursor(const snapshot::Screen& s) { return {s.cursor_row - 7, (s.cursor_col - 3) / 15}; }
using Cursor = std::pair<int, int>;

// One directory, the files numbered from F000.DBF: rows 1..n of the page are
// the header row and (n - 1) rows of five files.
TEST_F(Selector, PagingOnSixteenAndFortyRows) {
    generated("P", 15 * 5);
    DemoRun r = pick("\"D:\\P\" F10 PgDn End Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    size_t n = r.log.screens.size();
    for (size_t k = n - 3; k < n; ++k) {
        EXPECT_EQ(cols(r.log.screens[k], 7, 3, 4), "D:\\P");
        EXPECT_EQ(first_item(r.log.screens[k], 15), "F070.DBF");
        EXPECT_EQ(list_cursor(r.log.screens[k]), Cursor(1, 0));
    }

    generated("P", 39 * 5);
    r = pick("\"D:\\P\" F10 PgDn PgDn PgUp Home End Esc");
    n = r.log.screens.size();
    auto top = [&](size_t from_end) { return first_item(r.log.screens[n - from_end], 0); };
    EXPECT_EQ(top(6), "D:\\P");     // rows 1 to 16
    EXPECT_EQ(top(5), "F070.DBF");  // rows 16 to 31
    EXPECT_EQ(top(4), "F115.DBF");  // rows 31 to 40 are not full: 25 to 40
    EXPECT_EQ(first_item(r.log.screens[n - 4], 15), "F190.DBF");
    EXPECT_EQ(top(3), "F040.DBF");                               // rows 10 to 25
    EXPECT_EQ(top(2), "D:\\P");                                  // Home
    EXPECT_EQ(top(1), "F115.DBF");                               // End
    EXPECT_EQ(list_cursor(r.log.screens[n - 1]), Cursor(0, 0));  // the first file of the last page
    EXPECT_EQ(list_cursor(r.log.screens[n - 6]), Cursor(1, 0));
}

// A run of more than 8190 files keeps 0x1FFF in its count bits and is
// counted when shown; End pages to the list's end.
TEST_F(Selector, ADirectoryOfManyFiles) {
    for (int i = 0; i < 8200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DBF", i);
        testutil::write_file(tmp / ("d/P/" + std::string(name)), "");
    }
    DemoRun r = pick("F10 End Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    size_t n = r.log.screens.size();
    const snapshot::Screen& first = r.log.screens[n - 2];
    EXPECT_EQ(cols(first, 7, 2, 76), " D:\\P" + std::string(59, ' ') + "8200 files  ");
    EXPECT_TRUE(shows(first, "8200 files─┐"));
    const snapshot::Screen& end = r.last();
    EXPECT_EQ(first_item(end, 0), "F08120.DBF");
    EXPECT_EQ(cols(end, 7 + 15, 3, 70), "F08195.DBF     F08196.DBF     F08197.DBF     F08198.DBF     F08199.DBF");
}

// A directory row keeps its path whole: a count that would reach the path
// follows it after one blank, in the row's colour.
TEST_F(Selector, DirectoryCountNeverCoversItsPath) {
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/";
    struct Case {
        std::string last;
        std::string row;
    };
    const Case cases[] = {
        {"GGGGG", "GGGGG 1000 files  "},    // 62 characters: the count in its column
        {"GGGGGG", "GGGGGG 1000 files "},   // 63
        {"GGGGGGG", "GGGGGGG 1000 files"},  // 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        const std::string dir = deep + c.last;
        for (int i = 0; i < 1000; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%04d.DBF", i);
            testutil::write_file(tmp / ("d/" + dir + "/" + name), "");
        }
        std::string dos = "D:\\" + dir;
        for (char& ch : dos)
            if (ch == '/') ch = '\\';
        ASSERT_EQ(dos.size(), 57 + c.last.size());
        DemoRun r = pick("F10 Esc", dos);
        ASSERT_EQ(r.code, 0) << r.err;
        const snapshot::Screen& page = r.log.screens[r.log.screens.size() - 1];
        EXPECT_EQ(cols(page, 7, 2, 76), " " + dos.substr(0, 57) + c.row);
        EXPECT_EQ(page.attr[7][2 + 1 + 57 + c.row.rfind('s')], page.attr[7][10]) << "the count's last cell";
    }
}

TEST_F(Selector, MovesStopAtTheEnds) {
    files({"P/A.DBF", "P/B.DBF", "P/C.DBF"});
    DemoRun r = pick("\"D:\\P\" F10 Left Up Right Right Right Down Tab ShiftTab Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    size_t n = r.log.screens.size();
    std::vector<Cursor> seen;
    for (size_t k = n - 9; k < n; ++k) seen.push_back(list_cursor(r.log.screens[k]));
    EXPECT_EQ(seen, (std::vector<Cursor>{{1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 1}}));
}

TEST_F(Selector, UpAndDownAcrossDirectories) {
    generated("P/L1", 7);
    files({"P/L2/X0.DBF", "P/L2/X1.DBF", "P/L2/X2.DBF"});
    // Rows: L1, F000-F004, F005-F006, L2, X0-X2.
    DemoRun r = pick("\"D:\\P\\L*\" F10 Down Down Right Right Up Up Down Down Left Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    size_t n = r.log.screens.size();
    std::vector<Cursor> seen;
    for (size_t k = n - 10; k < n; ++k) seen.push_back(list_cursor(r.log.screens[k]));
    EXPECT_EQ(seen, (std::vector<Cursor>{{1, 0},
                                         {2, 0},
                                         {4, 0},
                                         {4, 1},
                                         {4, 2},
                                         {2, 1},  // the last file of the shorter row above
                                         {1, 1},
                                         {2, 1},
                                         {4, 1},
                                         {4, 0}}));
}

TEST_F(Selector, ScrollingKeepsTheCursorOnFiles) {
    generated("P/L1", 5 * 16);
    files({"P/L2/X0.DBF"});
    // Down through the first directory scrolls the page a row at a time;
    // into the next directory it scrolls by two (its header and its row).
    std::string keys = "\"D:\\P\\L*\" F10";
    for (int i = 0; i < 16; ++i) keys += " Down";
    keys += " Up Up Esc";
    DemoRun r = pick(keys);
    ASSERT_EQ(r.code, 0) << r.err;
    size_t n = r.log.screens.size();
    const snapshot::Screen& bottom = r.log.screens[n - 3];
    EXPECT_EQ(first_item(bottom, 15), "X0.DBF");
    EXPECT_EQ(first_item(bottom, 14), "D:\\P\\L2");
    EXPECT_EQ(first_item(bottom, 0), "F010.DBF");
    EXPECT_EQ(list_cursor(bottom), Cursor(15, 0));
    EXPECT_EQ(list_cursor(r.log.screens[n - 2]), Cursor(13, 0));
    // Back up to the top row, then the page scrolls back a row.
    std::string up = "\"D:\\P\\L*\" F10";
    for (int i = 0; i < 16; ++i) up += " Down";
    for (int i = 0; i < 15; ++i) up += " Up";
    up += " Esc";
    r = pick(up);
    n = r.log.screens.size();
    EXPECT_EQ(first_item(r.last(), 0), "F005.DBF");
    EXPECT_EQ(list_cursor(r.last()), Cursor(0, 0));
}

TEST_F(Selector, MarkingAndItsMessages) {
    files({"P/A.DBF", "P/B.DBF", "P/N.TXT"});
    // Enter on a file of another extension: the message, nothing selected;
    // the next key redraws the key line and acts.
    DemoRun r = pick("\"D:\\P\" Tab \"*.*\" F10 Right Right Enter Esc Left Enter Left Left CtrlEnter F10");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "result -68\nlist\nD:\\P|A.DBF|A002\n|B.DBF|8000\n");
    EXPECT_EQ(screens_showing(r, "File with Invalid Extension to Select/Deselect"), 1);
    size_t n = r.log.screens.size();
    EXPECT_EQ(r.log.screens[n - 5].at(24, 0, 10), "Alt-H Help");  // the key after it redrew the line
    EXPECT_EQ(list_cursor(r.log.screens[n - 5]), Cursor(1, 1));
    EXPECT_EQ(list_cursor(r.log.screens[n - 1]), Cursor(1, 0));  // Ctrl-Enter in the last row

    // F10 with nothing selected asks; N goes on, Y leaves with no list.
    r = pick("\"D:\\P\" F10 F10 \"n\" F10 \"y\"");
    EXPECT_EQ(r.out, "result -68\nlist\n");
    EXPECT_EQ(screens_showing(r, "No files selected.  Do you still wish to exit? (Y/N)"), 2);
    // Esc leaves with the selected files.
    r = pick("\"D:\\P\" F10 Right Enter Esc");
    EXPECT_EQ(r.out, "result 27\nlist\nD:\\P|B.DBF|A001\n");
}

TEST_F(Selector, SelectionMaximum) {
    files({"P/A.DBF", "P/B.DBF", "P/C.DBF"});
    // The second selection is refused until the first is undone.
    DemoRun r = pick("\"D:\\P\" F10 Enter Enter Esc Left Enter Enter F10", "D:\\P", "DBF", "1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screens_showing(r, "Too many files selected!"), 1);
    EXPECT_EQ(r.out, "result -68\nlist\nD:\\P|B.DBF|A001\n");
    // A select action over many files stops at the first refused one.
    r = pick("\"D:\\P\" F10 F2 Tab Tab \"S\" F10 Esc F10", "D:\\P", "DBF", "2");
    EXPECT_EQ(screens_showing(r, "Too many files selected!"), 1);
    EXPECT_EQ(r.out, "result -68\nlist\nD:\\P|A.DBF|A002\n|B.DBF|8000\n");
}

TEST_F(Selector, RemoveUnselectedAndSort) {
    files({"Z/A.DBF", "Z/B.DBF", "A/C.DBF"});
    // F5 that removes every file: the operator is on screen 1, whose
    // letter is D again.
    DemoRun r = pick("\"D:\\Z\" F10 F5 \"y\" Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "result 27\nlist\n");
    EXPECT_EQ(cols(r.last(), 3, 42, 1), "D");
    EXPECT_TRUE(shows(r.last(), "0 directories"));
    // F5 answered N keeps the list; F6 sorts the directories by path.
    r = pick("\"D:\\Z\" F10 F1 \"D:\\A\" F10 F5 \"n\" F6 Esc");
    EXPECT_EQ(first_item(r.log.screens[r.log.screens.size() - 2], 0), "D:\\Z");
    EXPECT_EQ(first_item(r.last(), 0), "D:\\A");
    EXPECT_EQ(first_item(r.last(), 2), "D:\\Z");
}

TEST_F(Selector, HelpKeysAndShell) {
    files({"P/A.DBF"});
    DemoRun r = pick("\"D:\\P\" F10 AltH Esc AltK Esc AltX Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GE(screens_showing(r, "FILE SELECTION"), 1);
    EXPECT_NE(r.raw_log.find("== shell /bin/true =="), std::string::npos);
    EXPECT_EQ(list_cursor(r.last()), Cursor(1, 0));
}

// ---------------------------------------------------------------- screens and actions

TEST_F(Selector, SavlintOpensOnScreenOneWithAnEmptyList) {
    files({"P/X.DBF"});
    DemoRun r = demo("Esc", {"savlint"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "get_pf_lst 0\nlisted\nresult 27\nlist\n");
    const snapshot::Screen& s = r.last();
    EXPECT_EQ(cols(s, 0, 22, 36), "FILE SELECTION: LOAD OR REMOVE FILES");
    EXPECT_EQ(cols(s, 2, 12, 4), ".   ");  // the path as given
    EXPECT_EQ(cols(s, 3, 12, 5), "*.SLV");
    EXPECT_EQ(cols(s, 3, 42, 1), "D");
    EXPECT_EQ(cols(s, 6, 28, 23), "Global Save/Load/Verify");
}

TEST_F(Selector, LoadsAndTheirMerges) {
    files({"P/L2/B.DBF", "P/L1/A.DBF", "P/LX.DBF", "P/M/C.DBF", "R.DBF"});
    // A wildcard path loads each matching subdirectory as its own run, in
    // name order; D: and D:\ load the root's files under "D:".
    DemoRun r = pick("\"D:\\P\\L*\" F10 F1 \"D:\" F10 F10 \"y\"");
    ASSERT_EQ(r.code, 0) << r.err;
    const snapshot::Screen& s = r.log.screens[r.log.screens.size() - 2];
    EXPECT_EQ(first_item(s, 0), "D:\\P\\L1");
    EXPECT_EQ(first_item(s, 2), "D:\\P\\L2");
    EXPECT_EQ(first_item(s, 4), "D:");
    EXPECT_EQ(first_item(s, 5), "R.DBF");
    EXPECT_TRUE(shows(s, "3 directories"));
    r = pick("\"D:\\\" F10 Esc");
    EXPECT_EQ(first_item(r.last(), 0), "D:");

    // Loading a listed directory again: one run, the new files merged in
    // name order, the listed file keeps its selection, the run goes last.
    testutil::write_file(tmp / "d/P/L1/0.DBF", "");
    r = pick("\"D:\\P\\L1\" Tab \"A*.DBF\" F10 Enter F1 \"D:\\P\\L2\" Tab \"*.DBF\" F10 F1 \"D:\\P\\L1\" F10 F10");
    EXPECT_EQ(r.out, "result -68\nlist\nD:\\P\\L1|A.DBF|A001\n");
    const snapshot::Screen& m = r.last();
    EXPECT_EQ(first_item(m, 0), "D:\\P\\L2");
    EXPECT_EQ(first_item(m, 2), "D:\\P\\L1");
    EXPECT_EQ(cols(m, 7 + 3, 3, 21), "0.DBF          A.DBF ");
    EXPECT_TRUE(shows(m, "2 directories"));
    EXPECT_TRUE(shows(m, "3 files─┐"));
}

// After a load the page opens at the directory it added, also when a load
// that found nothing came before it.
TEST_F(Selector, LoadAfterAFailedLoadOpensAtItsDirectory) {
    generated("BIG", 16 * 5);
    files({"Q/X.DBF"});
    for (const char* keys :
         {"\"D:\\BIG\" F10 F1 \"D:\\Q\" F10 Esc", "\"D:\\BIG\" F10 F1 \"D:\\NONE\" F10 Esc \"D:\\Q\" F10 Esc"}) {
        DemoRun r = pick(keys);
        ASSERT_EQ(r.code, 0) << r.err;
        const snapshot::Screen& s = r.last();
        EXPECT_TRUE(shows(s, "2 directories")) << keys;
        EXPECT_EQ(first_item(s, 14), "D:\\Q") << keys;
        EXPECT_EQ(list_cursor(s), Cursor(15, 0)) << keys;
    }
}

TEST_F(Selector, EntryChecksAndActionMessages) {
    files({"P/A.DBF", "P/B.TXT"});
    struct Case {
        const char* keys;
        const char* message;
    } cases[] = {
        {"\"D:\\P\\\\X\" F10 Esc Esc", "Invalid Path!"},
        {"\"D:\\P\" Tab \"*.ABCD\" F10 Esc Esc", "Invalid Pattern!"},
        {"\"D:\\P\" Tab Tab \"S\" F10 Esc Esc", "Invalid Selection!"},
        {"\"D:\\P\" Tab Tab \"R\" F10 Esc Esc", "Cannot Remove From Empty List"},
        {"\"D:\\P\" Tab \"*.SLV\" F10 Esc Esc", "No files matching Path/Pattern."},
        {"\"D:\\NONE\" F10 Esc Esc", "No files matching Path/Pattern."},
        {"\"D:\\P\" F10 F2 Tab \"*.TXT\" F10 Esc Esc Esc",
         "Invalid Pattern!  Extension Does Not Match Default"},  // cut at 50
        {"\"D:\\P\" F10 F2 Tab Tab \"R\" F10 Esc Esc Esc", "Invalid Selection!"},
        {"\"D:\\P\" F10 F2 \"D:\\Q\" F10 Esc Esc Esc", "No files matching Path/Pattern."},
    };
    for (const auto& c : cases) {
        DemoRun r = pick(c.keys);
        EXPECT_EQ(r.code, 0) << c.keys << r.err;
        EXPECT_EQ(screens_showing(r, c.message), 1) << c.keys;
    }
    // A letter typed in lower case is upper-cased by the field check.
    DemoRun r = pick("\"D:\\P\" Tab Tab \"d\" F10 Esc");
    EXPECT_TRUE(shows(r.last(), "1 directories")) << r.err;
}

TEST_F(Selector, SubdirectoryPathTooLong) {
    std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GG";
    files({deep + "/LONGNAME/X.DBF", deep + "/S/Y.DBF"});
    DemoRun r = pick("\"D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG\\*\" F10 Esc Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screens_showing(r, "Path string too long for subdirectory LONGNAME"), 1);
    EXPECT_TRUE(shows(r.last(), "1 directories"));
}

TEST_F(Selector, SelectAndDeselectOnScreenTwo) {
    files({"P/A.DBF", "P/B.DBF", "P/AB.DBF"});
    // The pattern typed on screen 2 reaches the select action, though
    // screen 1 is the cache's head.
    DemoRun r = pick("\"D:\\P\" F10 F2 Tab \"A*.DBF\" F10 F2 Tab \"AB.DBF\" Tab \"D\" F10 F10");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "result -68\nlist\nD:\\P|A.DBF|A001\n");
    EXPECT_EQ(cols(r.log.screens[r.log.screens.size() - 1], 0, 20, 40), "FILE SELECTION: SELECT OR DESELECT FILES");
}

TEST_F(Selector, RemoveActionKeepsAValidPage) {
    files({"P/L1/A.DBF", "P/L1/B.DBF", "P/L2/C.DBF"});
    // The directory at the page's top goes: the page starts at the next one.
    DemoRun r = pick("\"D:\\P\\L*\" F10 F1 \"D:\\P\\L1\" Tab Tab \"R\" F10 Esc");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(first_item(r.last(), 0), "D:\\P\\L2");
    EXPECT_EQ(first_item(r.last(), 1), "C.DBF");
    EXPECT_EQ(first_item(r.last(), 2), "");
    EXPECT_TRUE(shows(r.last(), "1 directories"));
    // The last directory goes too: the list is empty, screen 1 again.
    r = pick("\"D:\\P\\L2\" F10 F1 Tab Tab \"R\" F10 Esc");
    EXPECT_EQ(r.out, "result 27\nlist\n");
    EXPECT_TRUE(shows(r.last(), "0 directories"));
    EXPECT_EQ(cols(r.last(), 3, 42, 1), "D");
}

TEST_F(Selector, StartingListSelections) {
    files({"P/A.DBF", "P/B.DBF", "P/C.TXT", "P/D.DBF"});
    // Selected files of another extension, and those beyond the maximum,
    // come back unselected.
    DemoRun r = demo("Esc Esc", {"--start", "D:\\P", "*.*", "pick", "D:\\P", "DBF", "T", "0", "8", "0", "3", "2", "0"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screens_showing(r, "Too many files selected!"), 1);
    EXPECT_EQ(r.out, "start 0\nresult 27\nlist\nD:\\P|A.DBF|A002\n|B.DBF|8000\n");
    // The first node's dir_text and name give the first file's full name.
    r = demo("F10", {"--start", "D:\\P", "*.DBF", "pick", "D:\\P", "-", "-", "0", "8", "0", "3", "-1", "0"});
    EXPECT_EQ(r.out, "start 0\nresult -68\nlist\nD:\\P|A.DBF|A003\n|B.DBF|8000\n|D.DBF|8000\n");
}

// ---------------------------------------------------------------- the road of result 25

TEST_F(Selector, ResumeAfterLoads) {
    files({"P/A.DBF", "P/B.DBF", "P/C.DBF", "Q/X.DBF"});
    DemoRun r = pick("F10 F1 \"D:\\Q\" F10 Esc PgDn Enter F10", "D:\\P", "DBF", "-1", "1", {"X.DBF", "P"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "result 25\nworking\nD:\\P|P|2003\n|A.DBF|0000\n|B.DBF|0000\n|C.DBF|0000\n"
              "removed X.DBF 0\nremoved P 0\n"  // a directory header is no listed file
              "result 25\nworking\nD:\\P|P|6003\n|A.DBF|4000\n|B.DBF|4000\n|C.DBF|4000\nD:\\Q|Q|2001\n|X.DBF|0000\n"
              "removed X.DBF 1\nremoved P 0\n"
              "result -68\nlist\nD:\\P|A.DBF|E001\n");
    // Nothing new after the second load: the message, then screen 1; the
    // page, opened again, shows the list as it is now.
    EXPECT_EQ(screens_showing(r, "No Files Matching Path/Pattern."), 1);
    const snapshot::Screen& page = r.log.screens[r.log.screens.size() - 2];
    EXPECT_EQ(first_item(page, 0), "D:\\P");
    EXPECT_EQ(cols(page, 8, 3, 36), "A.DBF          B.DBF          C.DBF ");
    EXPECT_EQ(first_item(page, 2), "");
    EXPECT_TRUE(shows(page, "1 directories"));

    // A load of files that are all listed already returns 25 too; the
    // resume says that nothing is new.
    r = pick("F10 F1 F10 Esc Esc", "D:\\P", "DBF", "-1", "1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screens_showing(r, "No Files Matching Path/Pattern."), 1);
    EXPECT_NE(r.out.find("result 25\nworking\nD:\\P|P|6003\n|A.DBF|4000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 27\nlist\n"), std::string::npos) << r.out;
}

// A listed directory loaded again moves to the end of the list; when nothing
// in it is new the resume goes to screen 1, and the page, opened again,
// shows the new order and moves over the rows it shows.
TEST_F(Selector, ReloadedDirectoryMovesOnThePage) {
    files({"MV/P1/A.SLV", "MV/P1/B.SLV", "MV/P2/X.SLV", "MV/P2/Y.SLV"});
    DemoRun r = demo("\"D:\\MV\\P1\" F10 F1 \"D:\\MV\\P2\" F10 F1 \"D:\\MV\\P1\" F10 Esc PgDn Up Enter F10",
                     {"pick", ".", "SLV", "T", "0", "8", "0", "3", "-1", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screens_showing(r, "No Files Matching Path/Pattern."), 1);
    const size_t n = r.log.screens.size();
    const snapshot::Screen& page = r.log.screens[n - 3];
    EXPECT_EQ(first_item(page, 0), "D:\\MV\\P2");
    EXPECT_EQ(first_item(page, 1), "X.SLV");
    EXPECT_EQ(first_item(page, 2), "D:\\MV\\P1");
    EXPECT_EQ(first_item(page, 3), "A.SLV");
    const snapshot::Screen& up = r.log.screens[n - 2];
    EXPECT_EQ(cols(up, up.cursor_row, up.cursor_col, 5), "X.SLV");
    EXPECT_NE(r.out.find("result -68\nlist\nD:\\MV\\P2|X.SLV|E001\n"), std::string::npos) << r.out;
}

TEST_F(Selector, OutOfMemory) {
    files({"P/A.DBF", "P/B.DBF"});
    DemoRun r = demo("", {"--fail-alloc", "2", "get", "D:\\P", "*.DBF"});
    EXPECT_EQ(r.out, "result -2\nlist\n");
    for (const char* n : {"0", "1", "3"}) {  // the directory, a file, the directory record
        r = demo("F10", {"--fail-alloc", n, "pick", "D:\\P", "DBF", "-", "0", "8", "0", "3", "-1", "0"});
        EXPECT_EQ(r.code, 0) << n << r.err;
        EXPECT_EQ(r.out, "result -2\nlist\n") << n;
    }
    // Turning a starting list into the working list.
    r = demo("", {"--fail-alloc", "0", "--start", "D:\\P", "*.DBF", "pick", "D:\\P", "DBF", "-", "0", "8", "0", "3",
                  "-1", "0"});
    EXPECT_EQ(r.out, "start 0\nresult -2\nlist\n");
}

TEST_F(Selector, ScreenWithTooFewFields) {
    testutil::write_file(
        tmp / "c/QPT2/I_SCR999.DSC",
        "H,1,1,\"ONE\",1,0,0,6,80\nF,2,12,64,4,\"\",,,,0,0\nF,3,12,13,4,\"\",,,,0,0\nF,3,42,1,4,\"\",,,,0,0\n"
        "H,2,1,\"TWO\",1,0,0,6,80\nF,2,12,64,4,\"\",,,,0,0\nF,3,12,13,4,\"\",,,,0,0\n");
    files({"P/A.DBF"});
    DemoRun r = demo("Esc", {"pick", "D:\\P", "DBF", "-", "0", "8", "0", "3", "-1", "0"},
                     {{"QPT_DRIVES", "C=" + tmp / "c" + ";D=" + tmp / "d"}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "result -1\nlist\n");
    EXPECT_EQ(screens_showing(r, "Screen 2 of i_scr999.dsc: fewer than three fields"), 1);
}

// ---------------------------------------------------------------- disk errors

TEST_F(Selector, DiskErrorPromptAnswers) {
    files({"P/A.DBF"});
    struct Case {
        const char* inject;
        const char* keys;
        const char* out;
    } cases[] = {
        {"D,2,7,1", "F10 \"r\" Esc", "result 27\nlist\n"},      // the next read succeeds
        {"D,2,7,1", "F10 \"a\" Esc Esc", "result 27\nlist\n"},  // nothing found
        {"D,2,7,1", "F10 \"I\" Esc Esc", "result 27\nlist\n"},
    };
    for (const auto& c : cases) {
        DemoRun r = demo(c.keys, {"pick", "D:\\P", "DBF", "-", "0", "8", "0", "3", "-1", "0"},
                         {{"QPT_INJECT_DISK_ERROR", c.inject}});
        EXPECT_EQ(r.code, 0) << c.keys << r.err;
        EXPECT_EQ(r.out, c.out) << c.keys;
        ASSERT_GE(r.log.screens.size(), 2u);
        const snapshot::Screen& prompt = r.log.screens[1];
        EXPECT_EQ(cols(prompt, 19, 4, 42), "Drive not ready error on read from disk D.");
        EXPECT_EQ(cols(prompt, 20, 4, 22), "Ignore, Abort, Retry? ");
        bool loaded = shows(r.last(), "1 directories");
        EXPECT_EQ(loaded, std::string(c.keys).find("\"r\"") != std::string::npos) << c.keys;
        EXPECT_EQ(screens_showing(r, "No files matching Path/Pattern."), loaded ? 0 : 1) << c.keys;
    }
}

TEST_F(Selector, DiskErrorsThatEndTheProgram) {
    files({"P/A.DBF"});
    // The last ends while a directory's files are read (the sanitizer build
    // sees a leak there).
    for (const char* inject : {"D,2,4,1", "D,2,5,1", "D,2,7,1,-", "D,2,4,1,IAR,1", "D,2,4,1,IAR,2"}) {
        DemoRun r = demo("F10", {"pick", "D:\\P", "DBF", "-", "0", "8", "0", "3", "-1", "0"},
                         {{"QPT_INJECT_DISK_ERROR", inject}});
        EXPECT_EQ(r.code, 255) << inject << r.err;
        EXPECT_EQ(r.out, "") << inject;
        EXPECT_FALSE(r.log.screens.empty()) << "the screen log is written";
        EXPECT_TRUE(testutil::file_exists(tmp / "d/STRINGS.KVT")) << "no library shutdown";
        std::remove((tmp / "d/STRINGS.KVT").c_str());
    }
    // A malformed setting is refused when the DOS layer starts.
    DemoRun r = demo("", {"get", "D:\\P", "*.*"}, {{"QPT_INJECT_DISK_ERROR", "D,2"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("QPT_INJECT_DISK_ERROR=D,2: four to six fields expected"), std::string::npos) << r.err;
}

}  // namespace
