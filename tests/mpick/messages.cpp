/*
 * Checks what the message calls print, how an abort ends and where the Control-C handler leaves
 * the process. Messages and the abort run in this process under capture, while the handler is
 * tried in a forked child because it ends its process. The child hands back its text through a
 * pipe and its last directory through a marker file.
 */
#include "mpick/messages.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "common/terminal_restore.h"
#include "tests/mpick/harness.h"

namespace {

using mpick_test::capture;

std::string log_text(std::FILE* log) {
    // A stream open for update must be flushed or repositioned between writing and reading.
    std::fflush(log);
    std::rewind(log);
    std::string out;
    int c;
    while ((c = std::fgetc(log)) != EOF) out += static_cast<char>(c);
    return out;
}

TEST(Messages, StandardOutputAndLogForms) {
    struct Case {
        std::function<void(std::FILE*)> say;
        const char* log_form;   // standard output gets a line feed before it
    } cases[] = {
        {[](std::FILE* l) { mpick::msg_no_modules(l); }, "No modules found\n"},
        {[](std::FILE* l) { mpick::msg_aborted(l, "MPICK"); }, "MPICK aborted by operator\n"},
        {[](std::FILE* l) { mpick::msg_none_selected(l); }, "No modules selected\n"},
        {[](std::FILE* l) { mpick::msg_cant_open(l, "MSTR.LST"); }, "Can't open file MSTR.LST\n"},
        {[](std::FILE* l) { mpick::msg_alloc_error(l, "MAKE_LIST_FILE"); },
         "Internal Error - Memory Allocation Problem in the \"MAKE_LIST_FILE\" routine.\n"
         "Please report this problem\n"},
        {[](std::FILE* l) { mpick::msg_cant_change_dir(l, "D:\\PROJ\\A"); }, "Cannot change to directory D:\\PROJ\\A\n"},
    };
    for (const auto& c : cases) {
        std::FILE* log = std::tmpfile();
        // The message has to be said before the log is read back, since this call fills both
        // outputs.
        EXPECT_EQ(capture([&] { c.say(log); }).out, std::string("\n") + c.log_form);
        EXPECT_EQ(log_text(log), c.log_form);
        std::fclose(log);
        // Without a log stream only standard output is written.
        EXPECT_EQ(capture([&] { c.say(nullptr); }).out, std::string("\n") + c.log_form);
    }
}

TEST(Messages, AbortEndsWith255) {
    auto r = capture([] { mpick::abort_program(); });
    EXPECT_EQ(r.code, 255);
}

class BreakTrap : public mpick_test::ProjectTest {};

// Records where the handler stands when it restores the terminal: a file
// created by relative name in the handler's current directory.
void mark_directory() {
    // open and close are async-signal-safe, so this can run inside a signal handler.
    int fd = ::open("TRAPPED", O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
}

// The start directory is longer than 64 characters: it is kept whole.
TEST_F(BreakTrap, ControlCInSubdirectoryEndsInStartDirectory) {
    const std::string deep = "LEVEL001/LEVEL002/LEVEL003/LEVEL004/LEVEL005/LEVEL006/LEVEL007/LEVEL008";
    testutil::make_dirs(proj(deep + "/A/SUB"));
    start(deep);
    const std::string start_dir = dos::get_cwd();
    ASSERT_GT(start_dir.size(), 64u);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        // The child's own exit codes tell the failures apart: 3 for no trap, 4 for no directory
        // change, 5 if the signal came back.
        if (mpick::set_break_trap(start_dir) != 0) ::_exit(3);
        qpt::set_terminal_restore(mark_directory);
        if (dos::change_dir("A\\SUB") != 0) ::_exit(4);
        ::raise(SIGINT);
        ::_exit(5);
    }
    ::close(out[1]);
    // The read loop ends only when all copies of the write end are closed, the parent's above and
    // the child's at its exit.
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The handler must end the process by a normal exit; death by SIGINT would fail here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(text, "Control-C encountered - program aborted\n");
    EXPECT_TRUE(testutil::file_exists(proj(deep + "/TRAPPED")));
    EXPECT_FALSE(testutil::file_exists(proj(deep + "/A/SUB/TRAPPED")));
}

TEST_F(BreakTrap, StartDirectoryMustExist) {
    start();
    EXPECT_NE(mpick::set_break_trap("D:\\NOWHERE"), 0);
}

}  // namespace
