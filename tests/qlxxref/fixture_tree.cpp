/*
 * Prepares host files, process limits and module state for cross-reference tests that work on a
 * directory tree. The free functions write header images and empty drawings where the chosen
 * structure puts them. QlxTest resets the module state before and after each test, and its helpers
 * build on that: init_drives maps drives, open_db must come before file_ref, and screen_of runs
 * code that may end the program. FileSizeLimit holds a process-wide cap for as long as the object
 * lives.
 */
#include "tests/qlxxref/fixture_tree.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "common/program_exit.h"
#include "dos/drives.h"
#include "qlxxref/log.h"
#include "qlxxref/scan.h"

namespace fixture {

std::string mhd_bytes(const std::string& hint, size_t size, char flag) {
    std::string bytes(512, '\0');
    if (!hint.empty()) {
        bytes[qlx::HINT_FLAG_OFFSET] = flag;
        // The same number of bytes goes out as comes in, so the image keeps its size; a short hint
        // is followed by NULs and a long one is cut.
        bytes.replace(qlx::HINT_OFFSET, std::min(hint.size(), size_t(qlx::HINT_LEN)), hint.substr(0, qlx::HINT_LEN));
    }
    // Done last, so a small size cuts the image and may cut off the hint too.
    bytes.resize(size, '\0');
    return bytes;
}

void write_mhd(const std::string& host_path, const std::string& hint, size_t size, char flag) {
    testutil::write_file(host_path, mhd_bytes(hint, size, flag));
}

std::string place_of(Structure s, const std::string& drawing) {
    // For "10501A1A.DBF" this gives "P05", and the deep case adds "L1". An empty name makes substr
    // throw, even for the flat structure.
    std::string pcu = "P" + drawing.substr(1, 2);
    switch (s) {
    case Structure::flat: return drawing;
    case Structure::semideep: return pcu + "/" + drawing;
    case Structure::deep: return "L" + drawing.substr(0, 1) + "/" + pcu + "/" + drawing;
    }
    return drawing;
}

void write_drawings(const std::string& root, Structure s, const std::vector<std::string>& drawings) {
    for (const auto& d : drawings) testutil::write_file(root + "/" + place_of(s, d), "");
}

FileSizeLimit::FileSizeLimit(long bytes) {
    // The signal is ignored before the cap is set; otherwise a write past it would kill the
    // process.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r;
    ::getrlimit(RLIMIT_FSIZE, &r);
    saved_cur_ = static_cast<long>(r.rlim_cur);
    saved_max_ = static_cast<long>(r.rlim_max);
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    r.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit r;
    r.rlim_cur = static_cast<rlim_t>(saved_cur_);
    r.rlim_max = static_cast<rlim_t>(saved_max_);
    ::setrlimit(RLIMIT_FSIZE, &r);
    // The handler comes back after the limit, so the cap is never in force with the old handler.
    std::signal(SIGXFSZ, saved_handler_);
}

void QlxTest::SetUp() {
    char buf[4096];
    // Saved before init_drives changes the working directory; TearDown returns there before tmp is
    // destroyed.
    saved_cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    qlx::reset_work_db();
    qlx::reset_scan_state();
    qlx::close_log();
    init_drives("", tmp.path());
}

void QlxTest::TearDown() {
    qlx::reset_work_db();
    qlx::reset_scan_state();
    qlx::close_log();
    (void)::chdir(saved_cwd.c_str());
}

void QlxTest::init_drives(const std::string& drives, const std::string& start) {
    std::string c = "C=" + tmp.path() + "/c";
    testutil::make_dirs(tmp.path() + "/c");
    // Drive C is mapped in either case, with extra drives appended: "D=/x" gives "C=<tmp>/c;D=/x".
    dos::init_drives(drives.empty() ? c : c + ";" + drives, start);
    (void)::chdir(start.c_str());
}

std::string QlxTest::screen_of(const std::function<void()>& body, int* exit_code) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    int code = -1;
    try {
        body();
    } catch (const qpt::ProgramExit& e) {
        code = e.code;
    }
    std::fflush(stdout);
    if (exit_code) *exit_code = code;
    return testing::internal::GetCapturedStdout();
}

void QlxTest::open_db() {
    qlx::open_work_files();
    qlx::init_store_indexes();
}

int32_t QlxTest::file_ref(char direction, const std::string& desc, const std::string& path, int class_code,
                          const std::string& ref_text, int resolved) {
    qlx::DescriptionRecord r;
    qlx::set_field(r.desc.data(), r.desc.size(), desc);
    qlx::EntryRecord e;
    qlx::set_field(e.ref_text.data(), e.ref_text.size(), ref_text);
    e.class_ = static_cast<int16_t>(class_code);
    e.resolved = static_cast<uint8_t>(resolved);
    qlx::WorkDb& db = qlx::work_db();
    // Any direction other than 'I' files the reference as an output.
    qlx::add_entry(r, e, direction == 'I' ? db.input : db.output);
    qlx::link_to_fileinfo(path, e, r, direction);
    return r.first_entry;
}

}  // namespace fixture
