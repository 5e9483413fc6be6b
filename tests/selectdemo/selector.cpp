// The file selector through selectdemo on the headless backend: the shipped
// screens, key scripts, the printed lists and the screens the operator saw.
#include <gtest/gtest.h>

#include <cstdio>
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
    // The last screen, and the screen at a given key read.
    const snapshot::Screen& last() const { return log.screens.back(); }
};

// The list page's inner row r (0..15) as shown, from inner column 0.
std::string list_row(const snapshot::Screen& s, int r) { return s.text[7 + r].substr(3, 76 * 3); }

// A row of the screen from a column, the box-drawing characters counted as
// one column each.
std::string cols(const snapshot::Screen& s, int row, int col, int len) {
    std::string out;
    const std::string& t = s.text[row];
    int c = 0;
    for (size_t i = 0; i < t.size();) {
        size_t n = 1;
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (b >= 0xF0) n = 4;
        else if (b >= 0xE0) n = 3;
        else if (b >= 0xC0) n = 2;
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
        std::vector<std::string> argv = {kDemo};
        argv.insert(argv.end(), args.begin(), args.end());
        testutil::RunOptions o;
        o.cwd = cwd.empty() ? tmp / "d" : cwd;
        o.env = {{"QPT_BACKEND", "headless"},
                 {"QPT_DRIVES", "D=" + tmp / "d"},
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
        if (testutil::file_exists(tmp / "log")) out.log = snapshot::parse(testutil::read_file(tmp / "log"));
        return out;
    }
    // The pick as the print queue calls it, from the path.
    DemoRun pick(const std::string& keys, const std::string& path = "D:\\P", const std::string& ext = "DBF",
             const std::string& max = "-1", const std::string& flags = "0", std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"pick", path, ext, "Select files to be plotted", "0", "8", "0", "3", max, flags};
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
};

// ---------------------------------------------------------------- get_pf_lst

TEST_F(Selector, ListsWithoutDialogue) {
    files({"P/L1/B.DBF", "P/L1/A.DBF", "P/L1/N.TXT", "P/L2/X.DBF", "P/M/Y.DBF", "P/L3/Z.TXT", "R.DBF"});
    struct Case { const char* path; const char* pattern; const char* out; } cases[] = {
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
    EXPECT_EQ(r.out, "result -1\nlist\nD:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG\\S|Y.DBF|2001\n");
}

TEST_F(Selector, BadArgumentsAreFatal) {
    struct Case { std::vector<std::string> args; const char* first; const char* message; } cases[] = {
        {{"get", ".", "ABCDEFGHI.DBF"}, "Passed Path = ||ABCDEFGHI.DBF||", "Passed filename pattern too long in get_pf_lst()."},
        {{"get", std::string(65, 'A'), "*.*"}, nullptr, "Passed Path too long in get_pf_lst()."},
        {{"get", "D:\\A\\\\B", "*.*"}, nullptr, "Invalid Path In get_pf_lst()."},
        {{"get", ".", "A.B.C"}, nullptr, "Invalid File Pattern In get_pf_lst()."},
        {{"pick", ".", "D.F", "T", "0", "8", "0", "3", "-1", "0"}, nullptr, "Invalid Extension Passed In scr_get_pf_lst!"},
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
    EXPECT_EQ(cols(s, 6, 1, 78), "┌──1 directories" + std::string() + dashes(10) + "Select files to be plotted" + dashes(17) + "3 files─┐");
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

}  // namespace
