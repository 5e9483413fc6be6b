/*
 * Runs real child processes through the dos program calls and checks what the child receives and
 * what the caller gets back. The children are small /bin/sh scripts that report by exit status, by
 * a file or through a pipe. Many tests first alter state of the whole process, such as signal
 * handling, standard input, the environment or the working directory, and must restore it for the
 * tests after them. Replacing the process cannot be tried in the test itself, so that test forks
 * first.
 */
#include "dos/exec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

// The mode is set by chmod after writing, so the umask does not affect it; 0644 gives a script
// that exists but cannot be executed.
void write_script(const std::string& path, const std::string& body, mode_t mode = 0755) {
    testutil::write_file(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), mode);
}

// Runs the test from another working directory for its lifetime.
class InDir {
public:
    explicit InDir(const std::string& dir) {
        char buf[4096];
        old_ = ::getcwd(buf, sizeof buf) ? buf : "/";
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(::chdir(dir.c_str()), 0);
    }
    ~InDir() { (void)::chdir(old_.c_str()); }

private:
    std::string old_;
};

TEST(FindProgram, SearchesOnlyAbsolutePathEntries) {
    TempDir t;
    write_script(t / "bin/tool", "exit 0");
    write_script(t / "bin2/tool", "exit 0");
    write_script(t / "work/tool", "exit 0");        // planted in the current directory
    write_script(t / "bin/plain", "exit 0", 0644);  // not executable
    testutil::make_dirs(t / "bin/dir");             // a directory, not a program
    write_script(t / "bin2/dir", "exit 0");
    // Declared after the TempDir and so destroyed before it: the process leaves the directory
    // before it is removed.
    InDir in(t / "work");

    // In each path the / is applied first, so t / "bin2:" + t / "bin" reads "<t>/bin2:<t>/bin".
    // The "dir" case shows that a directory of the right name does not end the search.
    struct Case {
        std::string name, path, want;
    } cases[] = {
        {"tool", t / "bin" + ":" + t / "bin2", t / "bin/tool"},
        {"tool", t / "bin2:" + t / "bin", t / "bin2/tool"},
        {"tool", ":.:work:" + t / "bin2", t / "bin2/tool"},  // empty and relative skipped
        {"tool", "::.", ""},                                 // never the current directory
        {"tool", "", ""},
        {"plain", t / "bin", ""},
        {"dir", t / "bin:" + t / "bin2", t / "bin2/dir"},
        {"./tool", t / "bin", "./tool"},  // a path is taken as given
        {"missing", t / "bin", ""},
        {"", t / "bin", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::find_program(c.name, c.path), c.want) << c.name << " in " << c.path;
}

TEST(RunProgram, ReturnsExitStatusAndPassesArguments) {
    TempDir t;
    write_script(t / "prog", "printf '%s|' \"$0\" \"$@\" > \"$1\"; exit 7");
    EXPECT_EQ(dos::run_program({t / "prog", t / "out", "a b", ""}), 7);
    // printf repeats its format for each argument, so the last bar stands for the empty argument,
    // which must not be dropped.
    EXPECT_EQ(testutil::read_file(t / "out"), t / "prog" + "|" + t / "out" + "|a b||");

    write_script(t / "selfkill", "kill -TERM $$");
    // A child ended by a signal is reported as the shell does it: 128 plus the signal number, here
    // 128 + 15 = 143.
    EXPECT_EQ(dos::run_program({t / "selfkill"}), 128 + SIGTERM);
}

TEST(RunProgram, CannotStart) {
    TempDir t;
    write_script(t / "plain", "exit 0", 0644);
    errno = 0;
    EXPECT_EQ(dos::run_program({t / "missing"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(dos::run_program({t / "plain"}), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(dos::run_program({}), -1);

    // A bare name never runs from the current directory.
    write_script(t / "planted", "exit 0");
    InDir in(t.path());
    // The script is there and executable, so only the lookup rule can refuse it.
    EXPECT_EQ(dos::run_program({"planted"}), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(RunProgram, ChildSignalDefaults) {
    TempDir t;
    // A shell started with SIGINT ignored cannot undo that; with the defaults
    // restored the interrupt ends it.
    write_script(t / "intself", "kill -INT $$; exit 0");
    struct sigaction ign {
    }, old{};
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ign, &old);
    dos::ExecOptions keep;
    keep.default_signals = false;
    // An ignored signal stays ignored across exec, so the script's own kill does nothing and it
    // reaches exit 0.
    EXPECT_EQ(dos::run_program({t / "intself"}, keep), 0);
    EXPECT_EQ(dos::run_program({t / "intself"}), 128 + SIGINT);
    ::sigaction(SIGINT, &old, nullptr);
}

// A screen program ignores SIGPIPE and SIGXFSZ; its children (the DOS
// shell, PAGEOUT) get them at their defaults, ignoring nothing.
TEST(RunProgram, ChildGetsTheIgnoredSignalsBack) {
    TempDir t;
    // $$ is the script's shell, so grep reads the shell's mask and not its own.
    write_script(t / "ignored", "grep '^SigIgn' /proc/$$/status > \"$1\"");
    struct sigaction ign {
    }, old_pipe{}, old_xfsz{};
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ign, &old_pipe);
    ::sigaction(SIGXFSZ, &ign, &old_xfsz);
    EXPECT_EQ(dos::run_program({t / "ignored", t / "out"}), 0);
    ::sigaction(SIGXFSZ, &old_xfsz, nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    const std::string line = testutil::read_file(t / "out");
    ASSERT_EQ(line.rfind("SigIgn:\t", 0), 0u) << line;
    // The mask is hexadecimal after the 8 characters "SigIgn:" and tab. Signal n is bit n - 1, so
    // SIGPIPE, 13, would show as 0x1000.
    const unsigned long long ignored = std::stoull(line.substr(8), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << line;
    EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u) << line;
}

volatile sig_atomic_t g_interrupts = 0;
void count_interrupt(int) { g_interrupts = g_interrupts + 1; }

TEST(RunProgram, ProgramIgnoresInterruptsWhileWaiting) {
    TempDir t;
    // $PPID is the test process only if run_program starts the script as its direct child.
    write_script(t / "intparent", "kill -INT $PPID; kill -QUIT $PPID; exit 3");
    struct sigaction count {
    }, old_int{}, old_quit{};
    count.sa_handler = count_interrupt;
    sigemptyset(&count.sa_mask);
    ::sigaction(SIGINT, &count, &old_int);
    ::sigaction(SIGQUIT, &count, &old_quit);
    g_interrupts = 0;

    EXPECT_EQ(dos::run_program({t / "intparent"}), 3);
    // Ignored signals are discarded, not held back, so none arrives once the handlers are
    // restored.
    EXPECT_EQ(g_interrupts, 0);

    // The program's own handling is back afterwards.
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &count_interrupt);
    ::sigaction(SIGQUIT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &count_interrupt);

    dos::ExecOptions plain;
    plain.ignore_interrupts = false;
    EXPECT_EQ(dos::run_program({t / "intparent"}, plain), 3);
    // Both handlers ran. They are installed without SA_RESTART, so a wait they interrupt can end
    // with EINTR, yet the exit status 3 must still come back.
    EXPECT_EQ(g_interrupts, 2);

    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
}

TEST(RunProgram, ChildInputFromNullDevice) {
    TempDir t;
    // Exits 0 only when read gets nothing, which tells the null device from the pipe.
    write_script(t / "readone", "read x; [ -z \"$x\" ]");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Two lines, so one would be left for the second child even if the first wrongly read from the
    // pipe. Closing the write end lets a reader see the end instead of waiting.
    ASSERT_EQ(::write(fds[1], "hello\nhello\n", 12), 12);
    ::close(fds[1]);
    int saved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);

    dos::ExecOptions null_input;
    null_input.input = dos::ChildInput::null_device;
    // Both results are kept and checked only after standard input is back in place.
    int from_null = dos::run_program({t / "readone"}, null_input);
    int inherited = dos::run_program({t / "readone"});

    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(from_null, 0);
    EXPECT_EQ(inherited, 1);
}

TEST(RunProgramFile, TakesTheFileAsGivenWithAnotherArgvZero) {
    TempDir t;
    write_script(t / "prog",
                 "printf '[%s]' \"$0\" \"$@\" > \"$(dirname \"$0\")/args\" 2>/dev/null; "
                 "printf '[%s]' \"$@\" > '" +
                     t / "args" + "'; exit 7");
    // The script's $0 is the file sh was given; the arguments are ours exactly.
    EXPECT_EQ(dos::run_program_file(t / "prog", {"PAGEOUT", "A\\B.DBF  ", "c:\\x y"}), 7);
    // Trailing blanks, backslashes and inner spaces arrive unchanged, and PAGEOUT is not among
    // them because it is argument zero.
    EXPECT_EQ(testutil::read_file(t / "args"), "[A\\B.DBF  ][c:\\x y]");

    // Only the standard streams, when asked (ls opens its own directory as 3).
    write_script(t / "fds", "exec ls /proc/self/fd > '" + t / "fds.txt" + "'");
    int spare = ::open("/dev/null", O_RDONLY);  // no close-on-exec
    dos::ExecOptions only;
    only.only_standard_streams = true;
    EXPECT_EQ(dos::run_program_file(t / "fds", {"fds"}, only), 0);
    EXPECT_EQ(testutil::read_file(t / "fds.txt"), "0\n1\n2\n3\n");
    // Without the option the spare descriptor does reach the child, which proves that the check
    // above can fail.
    EXPECT_EQ(dos::run_program_file(t / "fds", {"fds"}), 0);
    EXPECT_NE(testutil::read_file(t / "fds.txt").find(std::to_string(spare) + "\n"), std::string::npos);
    ::close(spare);

    errno = 0;
    EXPECT_EQ(dos::run_program_file(t / "missing", {"PX"}), -1);
    EXPECT_EQ(errno, ENOENT);
    write_script(t / "plain", "exit 0", 0644);
    EXPECT_EQ(dos::run_program_file(t / "plain", {"PX"}), -1);
    EXPECT_EQ(errno, EACCES);
    // The file can run, but an empty list has no argument zero, so the call is refused.
    EXPECT_EQ(dos::run_program_file(t / "prog", {}), -1);
}

TEST(ReplaceProgram, StartsCleanOrLeavesTheProcessAsItWas) {
    TempDir t;
    write_script(t / "hub",
                 "printf '[%s]' \"$@\"; grep -E '^Sig(Blk|Ign)' /proc/$$/status | tr '\\t\\n' '  '; "
                 "exec ls /proc/self/fd");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A successful replacement does not return, so a forked child makes the call and the parent
    // reads its output. The exit codes 90 to 93 tell which step failed.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        int spare = ::open("/dev/null", O_RDONLY);  // no close-on-exec
        ::signal(SIGTERM, SIG_IGN);
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        ::sigprocmask(SIG_BLOCK, &block, nullptr);
        // A failed replacement changes nothing.
        if (dos::replace_program(t / "missing", {"HUB", "util"}) != -1 || errno != ENOENT) ::_exit(90);
        // Flags of 0 mean the failed attempt left no close-on-exec mark on the descriptor; signal
        // returns the previous handling, which must still be SIG_IGN.
        if (::fcntl(spare, F_GETFD) != 0 || ::signal(SIGTERM, SIG_IGN) != SIG_IGN) ::_exit(91);
        sigset_t now;
        ::sigprocmask(SIG_BLOCK, nullptr, &now);
        if (!sigismember(&now, SIGUSR1)) ::_exit(92);
        dos::replace_program(t / "hub", {"HUB", "util"});
        ::_exit(93);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    // The status is collected only after the pipe is read to its end, so the child cannot block on
    // a full pipe while the parent waits.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // ls opens its own directory descriptor: 3 is that one, nothing above it.
    EXPECT_EQ(out.substr(0, 6), "[util]");
    // tr turned the newlines of the signal lines into spaces, so what follows the last space is
    // the ls listing.
    EXPECT_EQ(out.substr(out.rfind(' ') + 1), "0\n1\n2\n3\n") << out;
    // All zeros show that the blocked SIGUSR1 and the ignored SIGTERM, both set before the call,
    // were not passed on.
    EXPECT_NE(out.find("SigBlk: 0000000000000000"), std::string::npos) << out;
    EXPECT_NE(out.find("SigIgn: 0000000000000000"), std::string::npos) << out;
}

}  // namespace

namespace {

// Variables for the child reach only the child.
TEST(RunProgram, ChildEnvironmentOnly) {
    TempDir t;
    ::setenv("QPT_TEST_KEPT", "kept", 1);
    ::setenv("PS1", "program's own", 1);
    write_script(t / "env", "printf '%s|%s|%s' \"$PS1\" \"$PROMPT\" \"$QPT_TEST_KEPT\" > \"$1\"");
    dos::ExecOptions o;
    o.set_env = {"PS1=child ${PWD}>", "PROMPT=$p$g"};
    EXPECT_EQ(dos::run_program({t / "env", t / "out"}, o), 0);
    // The values arrive literally, with ${PWD} and $p$g not expanded. The given PS1 replaces the
    // inherited one, while a variable not named in set_env passes through.
    EXPECT_EQ(testutil::read_file(t / "out"), "child ${PWD}>|$p$g|kept");
    EXPECT_STREQ(::getenv("PS1"), "program's own");
    EXPECT_EQ(::getenv("PROMPT"), nullptr);
    ::unsetenv("PS1");
    ::unsetenv("QPT_TEST_KEPT");
}

}  // namespace
