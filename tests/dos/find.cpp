/*
 * Runs the DOS-style directory search over a real host directory and checks which entries a
 * pattern and attribute byte let through, their order, and the error a failed search leaves. The
 * fixture fills a temporary directory and makes it drive D; patterns without a drive are looked up
 * there too. Some tests compare against fixed lists of names, while another derives its lists by
 * filtering what read_directory returns.
 */
#include "dos/find.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "dos/drives.h"
#include "dos/names.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

// Joins the names in the order found, so a comparison checks sorting as well as selection. A
// search that fails at once gives an empty string whatever the cause.
std::string names_of(const std::string& pattern, uint8_t attr) {
    dos::FindSearch s;
    dos::FindEntry e;
    std::string out;
    for (int r = dos::find_first(pattern, attr, s, e); r == 0; r = dos::find_next(s, e)) {
        if (!out.empty()) out += ' ';
        out += e.name;
    }
    return out;
}

class Find : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        saved_ = ::getcwd(buf, sizeof buf);
        testutil::write_file(tmp / "p/b.dbf", "b");
        testutil::write_file(tmp / "p/A.DBF", "a");
        testutil::write_file(tmp / "p/105.DBF", "");
        testutil::write_file(tmp / "p/README", "");
        testutil::write_file(tmp / "p/long-file-name.dbf", "");
        // These two differ only in case and are both DUP.TXT to DOS; the search must give that
        // name once.
        testutil::write_file(tmp / "p/Dup.Txt", "");
        testutil::write_file(tmp / "p/dup.txt", "");
        testutil::write_file(tmp / "p/ro.txt", "");
        ::chmod((tmp / "p/ro.txt").c_str(), 0444);
        // Its name fits *.DBF, so just the attribute byte decides whether it is listed; the same
        // goes for the pipe.
        testutil::make_dirs(tmp / "p/SUB.DBF");
        ::mkfifo((tmp / "p/PIPE.DBF").c_str(), 0644);
        dos::init_drives("C=" + tmp / "c" + ";D=" + tmp / "p", tmp / "p");
    }
    void TearDown() override { (void)::chdir(saved_.c_str()); }
    TempDir tmp;
    std::string saved_;
};

// The attribute byte adds kinds to the ordinary files: 0x10 lets in SUB.DBF, 0x04 the pipe, and
// 0x17 holds both bits and lets in both, while 0x21 holds neither and gives the same list as 0x00.
TEST_F(Find, PatternsAttributesAndOrder) {
    struct Case {
        const char* pattern;
        uint8_t attr;
        const char* names;
    } cases[] = {
        {"*.DBF", 0x00, "105.DBF A.DBF B.DBF"},
        {"*.dbf", 0x21, "105.DBF A.DBF B.DBF"},
        {"*.DBF", 0x10, "105.DBF A.DBF B.DBF SUB.DBF"},
        {"*.DBF", 0x04, "105.DBF A.DBF B.DBF PIPE.DBF"},
        {"*.DBF", 0x17, "105.DBF A.DBF B.DBF PIPE.DBF SUB.DBF"},
        {"105?????.DBF", 0x00, "105.DBF"},
        {"*", 0x00, "README"},
        {"*.TXT", 0x00, "DUP.TXT RO.TXT"},
        {"D:\\SUB.DBF\\*.*", 0x10, ". .."},
        {"D:\\*.*", 0x10, "105.DBF A.DBF B.DBF DUP.TXT README RO.TXT SUB.DBF"},
        {"*.XYZ", 0x37, ""},
        {"NOWHERE\\*.*", 0x37, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(names_of(c.pattern, c.attr), c.names) << c.pattern;
}

// A search that finds nothing says whether nothing matched or the directory
// could not be read, with the host's errno.
TEST_F(Find, FailedSearchSaysWhy) {
    struct Case {
        const char* pattern;
        int error;
    } cases[] = {
        {"*.XYZ", 0},
        {"D:\\SUB.DBF\\*.TXT", 0},
        {"NOWHERE\\*.*", ENOENT},
        {"A.DBF\\*.*", ENOTDIR},
    };
    for (const auto& c : cases) {
        dos::FindSearch s;
        dos::FindEntry e;
        // No row expects -5, so a search that leaves the field unset fails even where 0 is
        // expected.
        s.error = -5;
        EXPECT_EQ(dos::find_first(c.pattern, 0x37, s, e), -1) << c.pattern;
        EXPECT_EQ(s.error, c.error) << c.pattern;
    }
    int error = -5;
    EXPECT_FALSE(dos::read_directory(tmp / "p", false, &error).empty());
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(dos::read_directory(tmp / "p/A.DBF", false, &error).empty());
    EXPECT_EQ(error, ENOTDIR);
    // A directory its reader may not read, read as an ordinary user (the
    // superuser reads any): its error, where the directory beside it reads.
    testutil::make_dirs(tmp / "p/LOCKED");
    ::chmod(tmp.path().c_str(), 0755);
    ::chmod((tmp / "p").c_str(), 0755);
    ::chmod((tmp / "p/LOCKED").c_str(), 0);
    // Folds both outcomes into one number: 200 for a listing with entries, otherwise the error.
    // That p gives 200 shows the user can get that far, so EACCES comes from LOCKED itself.
    auto error_as_user = [&](const std::string& dir) {
        return testutil::run_as_ordinary_user([&] {
            int e = -5;
            const bool empty = dos::read_directory(dir, false, &e).empty();
            return empty ? e : 200;
        });
    };
    EXPECT_EQ(error_as_user(tmp / "p"), 200) << "the directory beside it reads";
    EXPECT_EQ(error_as_user(tmp / "p/LOCKED"), EACCES);
    ::chmod((tmp / "p/LOCKED").c_str(), 0755);
}

TEST_F(Find, ReadOnlyIsReportedNotFiltered) {
    dos::FindSearch s;
    dos::FindEntry e;
    ASSERT_EQ(dos::find_first("RO.TXT", 0, s, e), 0);
    EXPECT_EQ(e.attr & dos::ATTR_READONLY, dos::ATTR_READONLY);
    ASSERT_EQ(dos::find_first("A.DBF", 0, s, e), 0);
    EXPECT_EQ(e.attr, dos::ATTR_ARCHIVE);
    EXPECT_EQ(e.size, 1u);
}

// Each FindSearch keeps its own place: starting the *.TXT search must not move the *.DBF one,
// which goes on from 105.DBF to A.DBF.
TEST_F(Find, SearchesInterleave) {
    dos::FindSearch outer, inner;
    dos::FindEntry a, b;
    ASSERT_EQ(dos::find_first("*.DBF", 0, outer, a), 0);
    ASSERT_EQ(dos::find_first("*.TXT", 0, inner, b), 0);
    EXPECT_EQ(a.name, "105.DBF");
    EXPECT_EQ(b.name, "DUP.TXT");
    ASSERT_EQ(dos::find_next(outer, a), 0);
    EXPECT_EQ(a.name, "A.DBF");
}

// The search takes an entry's kind from the directory read and stats only
// what can pass: the result is what filtering every stat-ed entry gives.
TEST_F(Find, SearchEqualsTheFilteredDirectory) {
    testutil::make_dirs(tmp / "p/sub/deeper");
    testutil::write_file(tmp / "p/sub/in.dbf", "");
    ASSERT_EQ(::symlink("sub", (tmp / "p/LINK").c_str()), 0);
    ASSERT_EQ(::symlink("A.DBF", (tmp / "p/FLINK.DBF").c_str()), 0);
    // A link to nothing has no target to take a kind from; it is expected with 0x04, like the
    // pipe, and not with 0x10.
    ASSERT_EQ(::symlink("nowhere", (tmp / "p/DEAD.DBF").c_str()), 0);
    for (const char* dir : {"", "SUB\\"}) {
        std::vector<dos::FindEntry> all = dos::read_directory(tmp / "p" + (*dir ? "/sub" : ""), !*dir);
        std::string all_subdirs;
        for (const dos::FindEntry& e : all)
            if ((e.attr & dos::ATTR_DIRECTORY) && e.name != "." && e.name != "..")
                all_subdirs += (all_subdirs.empty() ? "" : " ") + e.name;
        for (const char* pattern : {"*.*", "*.DBF", "*", "?U?*", "LINK", "."}) {
            for (uint8_t attr : {0x00, 0x10, 0x21, 0x04, 0x16}) {
                std::string expected;
                for (const dos::FindEntry& e : all) {
                    // An entry passes when its hidden, system and directory bits are all in attr
                    // too; other bits do not count. A directory, 0x10, fails against 0x21, since
                    // 0x10 & ~0x21 leaves 0x10, and passes against 0x16, where nothing is left.
                    bool kind_ok = (e.attr & (dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_DIRECTORY) & ~attr) == 0;
                    if (!kind_ok || !dos::wild_match(pattern, e.name)) continue;
                    expected += (expected.empty() ? "" : " ") + e.name;
                }
                std::string full = std::string(dir) + pattern;
                SCOPED_TRACE(full + " " + std::to_string(attr));
                EXPECT_EQ(names_of(full, attr), expected);
                dos::FindSearch files, dirs;
                dos::FindEntry e;
                // Neither search has given out its first entry yet, so find_next starts both
                // lists. The pattern and attr bind files alone; dirs holds the subdirectories
                // whatever they say, without the dot entries.
                int r = dos::find_files_and_subdirectories(full, attr, files, dirs);
                std::string got_files, got_dirs;
                while (dos::find_next(files, e) == 0) got_files += (got_files.empty() ? "" : " ") + e.name;
                while (dos::find_next(dirs, e) == 0) got_dirs += (got_dirs.empty() ? "" : " ") + e.name;
                EXPECT_EQ(got_files, expected);
                EXPECT_EQ(got_dirs, all_subdirs);
                // One filled list is enough for success: LINK with 0x00 at the root finds no file,
                // yet r is 0 because there are subdirectories.
                EXPECT_EQ(r, expected.empty() && all_subdirs.empty() ? -1 : 0);
            }
        }
    }
    // The loop takes its expectations from read_directory, so a mistake shared with the search
    // would show only against fixed lists like these.
    EXPECT_EQ(names_of("*.DBF", 0x10), "105.DBF A.DBF B.DBF FLINK.DBF SUB.DBF");
    EXPECT_EQ(names_of("*.DBF", 0x04), "105.DBF A.DBF B.DBF DEAD.DBF FLINK.DBF PIPE.DBF");
    dos::FindSearch files, dirs;
    dos::FindEntry e;
    ASSERT_EQ(dos::find_files_and_subdirectories("*.DBF", 0x21, files, dirs), 0);
    ASSERT_EQ(dos::find_next(dirs, e), 0);
    EXPECT_EQ(e.name, "LINK");
    EXPECT_EQ(e.attr, dos::ATTR_DIRECTORY);
    std::string rest;
    while (dos::find_next(dirs, e) == 0) rest += e.name + " ";
    EXPECT_EQ(rest, "SUB SUB.DBF ");
    // Both searches still hold the results of the last call; a missing directory must set the
    // error in each.
    EXPECT_EQ(dos::find_files_and_subdirectories("GONE\\*.DBF", 0x21, files, dirs), -1);
    EXPECT_EQ(files.error, ENOENT);
    EXPECT_EQ(dirs.error, ENOENT);
}

}  // namespace
