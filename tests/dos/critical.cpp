#include "dos/critical.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/program_exit.h"
#include "common/settings.h"
#include "dos/drives.h"
#include "dos/find.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

struct Call {
    uint16_t word;
    uint16_t code;
    int action;
};

// A handler that records its calls and answers from a script (then fail).
struct Recorder {
    std::vector<Call> calls;
    std::deque<int> answers;
};
Recorder* recorder = nullptr;

int recording_handler(uint16_t word, uint16_t code, const void*) {
    recorder->calls.push_back({word, code, dos::get_extended_error().action});
    if (recorder->answers.empty()) return dos::CE_ANSWER_FAIL;
    int a = recorder->answers.front();
    recorder->answers.pop_front();
    return a;
}

// The seam: opendir of any directory fails with fault_errno, fault_times times.
int fault_errno = 0;
int fault_times = 0;
const char* fault_call = "opendir";
int failing_host(const char* call, const std::string&) {
    if (fault_times == 0 || std::string(call) != fault_call) return 0;
    --fault_times;
    return fault_errno;
}

class DiskErrors : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        saved_ = ::getcwd(buf, sizeof buf);
        testutil::write_file(tmp / "d/A.DBF", "a");
        testutil::write_file(tmp / "d/B.DBF", "b");
        testutil::make_dirs(tmp / "gone");
        dos::init_drives("D=" + tmp / "d" + ";G=" + tmp / "gone", tmp / "d");
        dos::reset_critical_state();
        rec = Recorder{};
        recorder = &rec;
        fault_call = "opendir";
        fault_times = 0;
    }
    void TearDown() override {
        dos::reset_critical_state();
        (void)::chdir(saved_.c_str());
    }
    // The names a search finds, or "-1" when it fails at once.
    std::string search(const std::string& pattern) {
        dos::FindSearch s;
        dos::FindEntry e;
        int r = dos::find_first(pattern, 0, s, e);
        if (r != 0) return "-1";
        std::string out;
        for (; r == 0; r = dos::find_next(s, e)) out += (out.empty() ? "" : " ") + e.name;
        return out;
    }
    void fail_host(int err, int times, const char* call = "opendir") {
        fault_errno = err;
        fault_times = times;
        fault_call = call;
        dos::set_host_fault(failing_host);
    }
    TempDir tmp;
    Recorder rec;
    std::string saved_;
};

TEST_F(DiskErrors, HostConditionsAsDiskErrors) {
    struct Case {
        int err;
        int code;
        int action;
    } cases[] = {
        {EIO, 11, 1},    {ENOMEDIUM, 2, 7},  {ENXIO, 1, 7},     {ENODEV, 1, 7},     {EMEDIUMTYPE, 7, 7},
        {ESTALE, 12, 2}, {ETIMEDOUT, 12, 2}, {ENOTCONN, 12, 2}, {EHOSTDOWN, 12, 2},
    };
    dos::set_crit_vector(recording_handler);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        rec = Recorder{};
        fail_host(c.err, 1);
        EXPECT_EQ(search("D:\\*.DBF"), "-1");
        ASSERT_EQ(rec.calls.size(), 1u);
        EXPECT_EQ(rec.calls[0].word, 0x3800 | 3);  // read, disk, all answers; drive D
        EXPECT_EQ(rec.calls[0].code, c.code);
        EXPECT_EQ(rec.calls[0].action, c.action);
        EXPECT_EQ(dos::get_extended_error().error, 19 + c.code);
    }
}

TEST_F(DiskErrors, RefusalsAndMissingPathsAreNothingFound) {
    dos::set_crit_vector(recording_handler);
    for (int err : {EACCES, EPERM, ENAMETOOLONG, ELOOP, ENOENT, ENOTDIR, EROFS, ENOSPC}) {
        SCOPED_TRACE(err);
        fail_host(err, 1);
        dos::FindSearch s;
        dos::FindEntry e;
        EXPECT_EQ(dos::find_first("D:\\*.DBF", 0, s, e), -1);
        EXPECT_EQ(s.error, err);
    }
    dos::set_host_fault(nullptr);
    EXPECT_EQ(search("D:\\NOSUCH\\*.DBF"), "-1");
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(DiskErrors, DriveRootGoneIsDriveNotReady) {
    dos::set_crit_vector(recording_handler);
    ASSERT_EQ(::rmdir((tmp / "gone").c_str()), 0);
    EXPECT_EQ(search("G:\\*.*"), "-1");
    EXPECT_EQ(search("G:\\SUB\\*.*"), "-1");
    ASSERT_EQ(rec.calls.size(), 2u);
    for (const Call& c : rec.calls) {
        EXPECT_EQ(c.word, 0x3800 | 6);
        EXPECT_EQ(c.code, 2);
        EXPECT_EQ(c.action, 7);
    }
}

TEST_F(DiskErrors, AnEntryThatCannotBeStatedFailsTheRead) {
    dos::set_crit_vector(recording_handler);
    fail_host(EIO, 1, "stat");
    EXPECT_EQ(search("D:\\*.DBF"), "-1");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].code, 11);
}

// A walk's one read of a directory fails as a whole, both searches empty.
TEST_F(DiskErrors, AWalksReadFailsAsAWhole) {
    testutil::make_dirs(tmp / "d/SUB");
    dos::set_crit_vector(recording_handler);
    fail_host(EIO, 1, "stat");
    dos::FindSearch files, dirs;
    EXPECT_EQ(dos::find_files_and_subdirectories("D:\\*.DBF", 0x21, files, dirs), -1);
    EXPECT_TRUE(files.entries.empty());
    EXPECT_TRUE(dirs.entries.empty());
    EXPECT_EQ(files.error, EIO);
    ASSERT_EQ(rec.calls.size(), 1u);
    // Read again without the fault: the files, then the sub-directory.
    EXPECT_EQ(dos::find_files_and_subdirectories("D:\\*.DBF", 0x21, files, dirs), 0);
    EXPECT_EQ(files.entries.size(), 2u);
    ASSERT_EQ(dirs.entries.size(), 1u);
    EXPECT_EQ(dirs.entries[0].name, "SUB");
}

TEST_F(DiskErrors, AnswersRetryIgnoreAndFail) {
    dos::set_crit_vector(recording_handler);
    // Retry reads the directory again, and the second read succeeds.
    fail_host(EIO, 1);
    rec.answers = {dos::CE_ANSWER_RETRY};
    EXPECT_EQ(search("D:\\*.DBF"), "A.DBF B.DBF");
    EXPECT_EQ(rec.calls.size(), 1u);
    // Ignore goes on with what was read: nothing, at a failed first read.
    rec = Recorder{};
    fail_host(EIO, 1);
    rec.answers = {dos::CE_ANSWER_IGNORE};
    EXPECT_EQ(search("D:\\*.DBF"), "-1");
    // Fail ends the search, though the next read would succeed.
    rec = Recorder{};
    fail_host(EIO, 1);
    EXPECT_EQ(search("D:\\*.DBF"), "-1");
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(DiskErrors, WithoutAHandlerAFailureIsPlain) {
    fail_host(EIO, 1);
    dos::FindSearch s;
    dos::FindEntry e;
    EXPECT_EQ(dos::find_first("D:\\*.DBF", 0, s, e), -1);
    EXPECT_EQ(s.error, EIO);
    // Injection counts only calls made while a handler is installed.
    dos::DiskErrorInjection in;
    std::string message;
    ASSERT_TRUE(dos::parse_disk_error_injection("D,2,7,*", in, message));
    dos::inject_disk_errors(in);
    EXPECT_EQ(search("D:\\*.DBF"), "A.DBF B.DBF");
}

TEST_F(DiskErrors, InjectionCountsSkipsAndFindNext) {
    dos::set_crit_vector(recording_handler);
    dos::DiskErrorInjection in;
    std::string message;
    // Skip the find first and one find next; then two failing calls.
    ASSERT_TRUE(dos::parse_disk_error_injection("d,11,1,2,IARWD,2", in, message)) << message;
    dos::inject_disk_errors(in);
    dos::FindSearch s;
    dos::FindEntry e;
    ASSERT_EQ(dos::find_first("D:\\*.DBF", 0, s, e), 0);
    EXPECT_EQ(e.name, "A.DBF");
    ASSERT_EQ(dos::find_next(s, e), 0);
    EXPECT_EQ(e.name, "B.DBF");
    // The third call fails: the handler retries once; the fourth fails too and
    // is failed; the search stays where it was.
    rec.answers = {dos::CE_ANSWER_RETRY, dos::CE_ANSWER_FAIL};
    EXPECT_EQ(dos::find_next(s, e), -1);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].word, 0xB900 | 3);  // all answers, a write, not a disk
    EXPECT_EQ(rec.calls[0].code, 11);
    EXPECT_EQ(rec.calls[0].action, 1);
    EXPECT_EQ(dos::find_next(s, e), -1);  // the count is used up: the real end
    EXPECT_EQ(rec.calls.size(), 2u);

    // Ignore at a find next goes on with what was read.
    ASSERT_TRUE(dos::parse_disk_error_injection("D,12,2,1,-,1", in, message)) << message;
    dos::inject_disk_errors(in);
    rec = Recorder{};
    rec.answers = {dos::CE_ANSWER_IGNORE};
    EXPECT_EQ(search("D:\\*.DBF"), "A.DBF B.DBF");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].word, 0x0003);
    // Another drive is left alone.
    ASSERT_TRUE(dos::parse_disk_error_injection("C,2,7,*", in, message)) << message;
    dos::inject_disk_errors(in);
    rec = Recorder{};
    EXPECT_EQ(search("D:\\*.DBF"), "A.DBF B.DBF");
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(DiskErrors, InjectionSettingRefusals) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},
        {"A,2,7,*", true},
        {"z,0,4,65535,-,0", true},
        {"C,13,5,1,I", true},
        {"C,2,7", false},
        {"C,2,7,1,IAR,0,9", false},
        {"CC,2,7,1", false},
        {"1,2,7,1", false},
        {"C,256,7,1", false},
        {"C,-1,7,1", false},
        {"C,2,x,1", false},
        {"C,2,7,0", false},
        {"C,2,7,**", false},
        {"C,2,7,1,", false},
        {"C,2,7,1,IX", false},
        {"C,2,7,1,II", false},
        {"C,2,7,1,IAR,-3", false},
        {"C,2,7,1,IAR,", false},
    };
    for (const auto& c : cases) {
        dos::DiskErrorInjection in;
        std::string message;
        EXPECT_EQ(dos::parse_disk_error_injection(c.text, in, message), c.ok) << c.text;
        EXPECT_EQ(message.empty(), c.ok) << c.text << ": " << message;
        if (!c.ok) {
            EXPECT_FALSE(in.active);
        }
    }
    // At the layer's start: the message on standard error and exit code 1.
    ::setenv("QPT_INJECT_DISK_ERROR", "C,2,7", 1);
    qpt::reload_settings();
    testing::internal::CaptureStderr();
    int code = 0;
    try {
        dos::init_disk_errors_from_environment();
    } catch (const qpt::ProgramExit& e) {
        code = e.code;
    }
    std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("QPT_INJECT_DISK_ERROR");
    qpt::reload_settings();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err,
              "QPT_INJECT_DISK_ERROR=C,2,7: four to six fields expected (DRIVE,CODE,ACTION,COUNT[,ANSWERS[,SKIP]])\n");
}

}  // namespace
