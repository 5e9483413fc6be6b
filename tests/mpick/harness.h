// Shared helpers of the module selection tests: a project tree on drive D,
// captured standard output with the program's end, and the selection rules.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/program_exit.h"
#include "dos/drives.h"
#include "mpick/modules.h"
#include "tests/support/testutil.h"

namespace mpick_test {

// What a routine printed and the exit code it ended with (-1: it returned).
struct Outcome {
    int code = -1;
    std::string out;
};

template <class F>
Outcome capture(F&& f) {
    Outcome result;
    std::fflush(stdout);
    int saved = ::dup(STDOUT_FILENO);
    std::FILE* sink = std::tmpfile();
    ::dup2(::fileno(sink), STDOUT_FILENO);
    try {
        f();
    } catch (const qpt::ProgramExit& e) {
        result.code = e.code;
    }
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::rewind(sink);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, sink)) > 0) result.out.append(buf, n);
    std::fclose(sink);
    return result;
}

// Drive D is <tmp>/d; the run starts in D:\PROJ (host <tmp>/d/PROJ).
class ProjectTest : public ::testing::Test {
public:
    void SetUp() override {
        char buf[4096];
        saved_cwd_ = ::getcwd(buf, sizeof buf);
        testutil::make_dirs(proj(""));
    }
    void TearDown() override { (void)!::chdir(saved_cwd_.c_str()); }

    std::string proj(const std::string& rel) const { return tmp / ("d/PROJ/" + rel); }
    void file(const std::string& rel, const std::string& bytes = "") { testutil::write_file(proj(rel), bytes); }

    // Sets the DOS layer up with the start directory (D:\PROJ, or a directory
    // below it); call once the tree stands.
    void start(const std::string& below = "") {
        dos::init_drives("D=" + tmp / "d", proj(below));
        ASSERT_EQ(::chdir(proj(below).c_str()), 0);
    }

    // The shared project: module files at three depths, a module name in two
    // directories, drawings with sheets and revisions, and entries that are
    // not module files.
    void build_project() {
        file("11201.MHD");
        for (auto n : {"1120101A.DBF", "1120101B.DBF", "1120102A.DBF", "README.TXT"}) file(n);
        ASSERT_EQ(::mkfifo(proj("99901.MHD").c_str(), 0644), 0);  // a system entry
        testutil::make_dirs(proj("DIR.MHD"));
        file("A/21401.MHD");
        file("A/21402.MHD");
        for (auto n : {"2140101C.DBF", "2140101A.DBF", "2140102A.DBF", "214010AB.DBF", "21401Z9.DBF", "21401ZA.DBF",
                       "214010.DBF", "21401A.DBF", "21401.DBF", "21401!!X.DBF", "2140201A.DBF"})
            file(std::string("A/") + n);
        file("A/MSTR.LST", "OLD\r\n");
        ASSERT_EQ(::symlink("..", proj("A/LOOP").c_str()), 0);
        file("A/SUB/31101.MHD");
        file("A/SUB/3110101A.DBF");
        for (auto n : {"123.MHD", "123.DBF", "12301.DBF", "21401.MHD", "41101.MHD", "41101.CFG", "4110101Z.DBF",
                       "4110101\x81.DBF", "ABCDEFGH.MHD", "ABCDE01A.DBF"})
            file(std::string("B/") + n);
        file("B/C/51101.CFG");
    }

    // The mpick program on the headless backend in the start directory (or
    // a directory below it) with the key script; the screen log is read back.
    struct ProgramRun {
        testutil::RunResult result;
        std::string screens;
    };
    ProgramRun run_mpick(const std::vector<std::string>& args, const std::string& keys, const std::string& below = "",
                         const std::map<std::string, std::string>& env = {}) {
        testutil::write_file(tmp / "keys", keys + "\n");
        std::remove((tmp / "screen.log").c_str());
        testutil::RunOptions o;
        o.cwd = proj(below);
        o.env = {{"QPT_BACKEND", "headless"},
                 {"QPT_KEYS", tmp / "keys"},
                 {"QPT_SCREEN_LOG", tmp / "screen.log"},
                 {"QPT_DRIVES", "D=" + tmp / "d"}};
        for (const auto& [name, value] : env) o.env[name] = value;
        std::vector<std::string> argv = run_as;
        argv.push_back(std::string(QPT_BIN_DIR) + "/mpick");
        argv.insert(argv.end(), args.begin(), args.end());
        ProgramRun run;
        run.result = testutil::run(argv, o);
        if (testutil::file_exists(tmp / "screen.log")) run.screens = testutil::read_file(tmp / "screen.log");
        return run;
    }

    static constexpr const char* kStart = "D:\\PROJ";
    testutil::TempDir tmp;
    std::vector<std::string> run_as;  // a prefix of the program's argument vector
    std::string saved_cwd_;
};

using Files = std::map<std::string, std::string>;

// Every regular file below a directory, by relative path.
inline Files snapshot(const std::string& dir) {
    Files out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file() && !e.is_symlink())
            out[std::filesystem::relative(e.path(), dir).string()] = testutil::read_file(e.path().string());
    }
    return out;
}

// The selection screen's choice: flips every entry matching the key entry by
// the whole list (job), the first character (ring), the first three (PCU) or
// the whole file name (module).
enum class By { Job, Ring, Pcu, Module };

inline void choose(mpick::AllmodList& list, By by, const std::string& key_file_name) {
    size_t len = by == By::Ring ? 1 : by == By::Pcu ? 3 : std::string::npos;
    for (auto& e : list) {
        bool match = by == By::Job || (by == By::Module ? e.file_name == key_file_name
                                                        : e.file_name.compare(0, len, key_file_name, 0, len) == 0);
        if (match) e.selected = e.selected ? 0 : 1;
    }
}

// The bytes of a module drawing list holding these names.
inline std::string drawing_list(const std::vector<std::string>& names) {
    std::string out(50, '\0');
    out[0] = static_cast<char>(names.size() & 0xFF);
    out[1] = static_cast<char>(names.size() >> 8);
    for (const auto& n : names) {
        std::string rec(50, '\0');
        rec.replace(0, n.size(), n);
        out += rec;
    }
    return out;
}

}  // namespace mpick_test
