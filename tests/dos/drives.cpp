/*
 * Checks how DOS paths with drive letters become host paths, using a temporary tree whose names
 * mix upper and lower case. init_drives sets the drive map and the start directory, and the later
 * calls (host_path, change_dir, set_drive, get_cwd) work on that shared state, so each fixture
 * test calls it before them. Changing directory or drive also moves the process's own working
 * directory, which the fixture saves and restores. The reader of the drive setting is tested by
 * itself, through its error texts.
 */
#include "dos/drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "dos/files.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::make_dirs(tmp / "c/QPT2");
        testutil::make_dirs(tmp / "proj/Work/sub");
        testutil::write_file(tmp / "c/QPT2/keys.hlp", "k");
        testutil::write_file(tmp / "proj/Work/Plant.SLV", "p");
        char buf[4096];
        saved_ = ::getcwd(buf, sizeof buf);
    }
    // Runs before tmp is destroyed, so the process has left the temporary tree by the time it
    // goes.
    void TearDown() override { (void)::chdir(saved_.c_str()); }
    TempDir tmp;
    std::string saved_;
};

TEST_F(Drives, StartDirectoryUnderAMappedDrive) {
    // The / binds tighter than +, so this builds "C=<tmp>/c;D=<tmp>/proj".
    dos::init_drives("C=" + tmp / "c" + ";D=" + tmp / "proj", tmp / "proj/Work");
    // Drives count from 0 for A, so 3 is D and the 2 below is C. Only the start directory's drive
    // begins below its root.
    EXPECT_EQ(dos::get_drive(), 3);
    EXPECT_EQ(dos::get_cwd(), "D:\\WORK");
    EXPECT_EQ(dos::get_cwd(2), "C:\\");
    EXPECT_EQ(dos::host_path("plant.slv"), tmp / "proj/Work/Plant.SLV");
    EXPECT_EQ(dos::host_path("c:\\QPT2/\\keys.hlp"), tmp / "c/QPT2/keys.hlp");
    EXPECT_EQ(dos::host_path("C:\\qpt2\\..\\QPT2\\.\\KEYS.HLP"), tmp / "c/QPT2/keys.hlp");
    // A leading backslash without a letter starts at the root of the current drive, here D, not at
    // its current directory.
    EXPECT_EQ(dos::host_path("\\work\\sub"), tmp / "proj/Work/sub");
    EXPECT_EQ(dos::host_path("missing.txt"), "");
    // With true, a name that does not exist yet comes back in upper case, ready to be created;
    // without it the result is empty. An existing name keeps its host spelling.
    EXPECT_EQ(dos::host_path("new.txt", true), tmp / "proj/Work/NEW.TXT");
    // The base name has 11 characters, more than the 8 a DOS name allows, so there is no host name
    // to create.
    EXPECT_EQ(dos::host_path("toolongname.txt", true), "");
}

TEST_F(Drives, UnmappedStartDirectoryBecomesDriveZ) {
    dos::init_drives("C=" + tmp / "c", tmp / "proj/Work");
    // The start directory itself becomes the root of Z, so nothing above it can be reached by a
    // DOS path.
    EXPECT_EQ(dos::get_cwd(), "Z:\\");
    EXPECT_EQ(dos::host_path("\\plant.slv"), tmp / "proj/Work/Plant.SLV");
    EXPECT_EQ(dos::host_path("..\\plant.slv"), tmp / "proj/Work/Plant.SLV");  // ".." stops at the root
}

TEST_F(Drives, ChangeDirectoryPerDrive) {
    dos::init_drives("C=" + tmp / "c" + ";D=" + tmp / "proj", tmp / "proj/Work");
    EXPECT_EQ(dos::change_dir("SUB"), 0);
    EXPECT_EQ(dos::get_cwd(), "D:\\WORK\\SUB");
    char buf[4096];
    EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), tmp / "proj/Work/sub");
    EXPECT_EQ(dos::change_dir("C:\\qpt2"), 0);  // another drive's directory: the current one stays
    EXPECT_EQ(dos::get_cwd(), "D:\\WORK\\SUB");
    // Selecting C takes up the directory that the earlier change_dir stored for it, and the
    // process's directory follows.
    EXPECT_EQ(dos::set_drive(2), 0);
    EXPECT_EQ(dos::get_cwd(), "C:\\QPT2");
    EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), tmp / "c/QPT2");
    EXPECT_EQ(dos::change_dir("nowhere"), -1);
    // KEYS.HLP exists but is a file. Neither this nor the other refused calls here move the
    // current directory.
    EXPECT_EQ(dos::change_dir("KEYS.HLP"), -1);
    EXPECT_EQ(dos::set_drive(7), -1);
    EXPECT_EQ(dos::get_cwd(), "C:\\QPT2");
}

TEST_F(Drives, ExactMatchWinsOverCaseFold) {
    // Needs a host file system that tells case apart, since plant.slv and Plant.SLV must be two
    // files.
    testutil::write_file(tmp / "proj/Work/plant.slv", "lower");
    dos::init_drives("D=" + tmp / "proj", tmp / "proj/Work");
    EXPECT_EQ(dos::host_path("plant.slv"), tmp / "proj/Work/plant.slv");
    EXPECT_EQ(dos::host_path("Plant.SLV"), tmp / "proj/Work/Plant.SLV");
    // Neither name matches exactly; 'P' (0x50) sorts before 'p' (0x70), so Plant.SLV is taken.
    EXPECT_EQ(dos::host_path("PLANT.slv"), tmp / "proj/Work/Plant.SLV");  // first folded name in byte order
}

// Going back up takes the host names the way down found, whatever their case.
TEST_F(Drives, ChangeBackToAnAncestor) {
    testutil::make_dirs(tmp / "proj/Work/sub/Deep");
    testutil::write_file(tmp / "proj/Work/sub/Deep/x.dat", "");
    dos::init_drives("D=" + tmp / "proj", tmp / "proj");
    ASSERT_EQ(dos::change_dir("D:\\WORK\\SUB\\DEEP"), 0);
    EXPECT_EQ(dos::host_path("X.DAT"), tmp / "proj/Work/sub/Deep/x.dat");
    ASSERT_EQ(dos::change_dir("D:\\work\\SUB"), 0);
    EXPECT_EQ(dos::get_cwd(), "D:\\WORK\\SUB");
    EXPECT_EQ(dos::host_path("DEEP\\X.DAT"), tmp / "proj/Work/sub/Deep/x.dat");
    char buf[4096];
    EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), tmp / "proj/Work/sub");
    ASSERT_EQ(dos::change_dir("D:\\"), 0);
    EXPECT_EQ(dos::get_cwd(), "D:\\");
    EXPECT_EQ(dos::host_path("WORK\\PLANT.SLV"), tmp / "proj/Work/Plant.SLV");
    EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), tmp / "proj");
}

}  // namespace

namespace {

// A wrong QPT_DRIVES names its first wrong entry.
TEST(DriveSpec, WrongEntriesAreNamed) {
    testutil::TempDir tmp;
    testutil::make_dirs(tmp / "d");
    testutil::write_file(tmp / "file", "");
    struct Case {
        std::string spec, error;
    } cases[] = {
        {"", ""},
        {"D=" + tmp / "d" + ";;e=" + tmp / "d" + ";", ""},
        {"D" + tmp / "d",
         "QPT_DRIVES: \"D" + tmp / "d" + "\": no '=' (entries are LETTER=DIRECTORY, separated by ';')"},
        {"1=" + tmp / "d", "QPT_DRIVES: \"1=" + tmp / "d" + "\": the drive must be one letter A to Z"},
        {"DD=" + tmp / "d", "QPT_DRIVES: \"DD=" + tmp / "d" + "\": the drive must be one letter A to Z"},
        {"=" + tmp / "d", "QPT_DRIVES: \"=" + tmp / "d" + "\": the drive must be one letter A to Z"},
        {"D=", "QPT_DRIVES: \"D=\": no directory"},
        {"C=" + tmp / "d" + ";D=rel/dir", "QPT_DRIVES: \"D=rel/dir\": the directory must be an absolute path"},
        {"D=" + tmp / "none", "QPT_DRIVES: \"D=" + tmp / "none" + "\": no such directory"},
        {"D=" + tmp / "file", "QPT_DRIVES: \"D=" + tmp / "file" + "\": no such directory"},
    };
    for (const auto& c : cases) {
        std::array<std::string, 26> roots;
        std::string error;
        // An empty expected error means the setting must be accepted. The second case shows that
        // empty entries between or after semicolons are skipped and lower-case letters count.
        EXPECT_EQ(dos::parse_drive_spec(c.spec, roots, error), c.error.empty()) << c.spec;
        EXPECT_EQ(error, c.error) << c.spec;
    }
    std::array<std::string, 26> roots;
    std::string error;
    ASSERT_TRUE(dos::parse_drive_spec("d=" + tmp / "d" + "/", roots, error));
    // The lower-case d fills slot 3, and the trailing slash is dropped from the stored root.
    EXPECT_EQ(roots[3], tmp / "d");
}

}  // namespace

namespace {

// The layer maps what the QPT_DRIVES reader accepts and nothing else: a
// relative directory is not taken against the process's directory.
TEST_F(Drives, WrongEntriesMapNoDrive) {
    // From here "proj" names a real directory, so E stays unmapped only because relative paths are
    // refused, not because nothing is there.
    ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
    dos::init_drives("D=" + tmp / "proj" + ";E=proj;F;7=" + tmp / "proj", tmp / "proj/Work");
    EXPECT_TRUE(dos::drive_mapped(3));
    EXPECT_EQ(dos::get_cwd(), "D:\\WORK");
    // 4 is E, with the relative path, and 5 is F, with no '='. The bad entries do not stop D from
    // being mapped.
    for (int drive : {4, 5}) EXPECT_FALSE(dos::drive_mapped(drive)) << drive;
    EXPECT_EQ(dos::drive_root(4), "");
}

}  // namespace

namespace {

// A case-blind search of a folder that has not changed may reuse what it
// read; every change to the folder shows at once, as does a better match.
TEST_F(Drives, CaseBlindSearchSeesEveryChange) {
    const std::string dir = tmp / "proj/Work";
    testutil::write_file(dir + "/other.txt", "");
    ::usleep(30000);  // past the clock tick of the folder's last change
    dos::init_drives("D=" + tmp / "proj", dir);
    struct Step {
        const char* create;  // made before the lookups, or nullptr
        const char* remove;  // removed before them, or nullptr
        const char* name;
        const char* found;
    } steps[] = {
        {nullptr, nullptr, "missing.txt", ""},
        {nullptr, nullptr, "pLANT.slv", "Plant.SLV"},
        {"Missing.Txt", nullptr, "missing.txt", "Missing.Txt"},
        {"MISSING.tXT", nullptr, "missing.txt", "MISSING.tXT"},  // before "Missing.Txt" in byte order
        {"LongFileName.txt", nullptr, "longfile.txt", ""},
        {nullptr, "MISSING.tXT", "missing.txt", "Missing.Txt"},
        {nullptr, "Missing.Txt", "missing.txt", ""},
    };
    // The steps build on each other: MISSING.tXT wins over Missing.Txt because 'I' (0x49) sorts
    // before 'i' (0x69), and once it is removed Missing.Txt is found again. LongFileName.txt must
    // not answer to its first eight letters. The pause ending each step keeps the next change on a
    // later clock tick.
    for (const Step& s : steps) {
        if (s.create) testutil::write_file(dir + "/" + s.create, "");
        if (s.remove) {
            ASSERT_EQ(::unlink((dir + "/" + s.remove).c_str()), 0);
        }
        // Twice: the first lookup may read the folder, the second may reuse it.
        EXPECT_EQ(dos::find_host_entry(dir, s.name), s.found) << s.name;
        EXPECT_EQ(dos::find_host_entry(dir, s.name), s.found) << s.name;
        ::usleep(30000);
    }
}

}  // namespace
