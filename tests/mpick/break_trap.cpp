/*
 * Raises SIGINT in a forked child, because the trap ends the process it runs in, and checks what
 * the child leaves behind. The child's output comes back through a pipe, its end through the wait
 * status, and the handler's directory through a marker file.
 */
#include "mpick/break_trap.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/terminal_restore.h"
#include "tests/mpick/harness.h"

namespace {

class BreakTrap : public mpick_test::ProjectTest {};

// Records where the handler stands when it restores the terminal: a file
// created by relative name in the handler's current directory.
void mark_directory() {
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
        // Each exit code names the step that went wrong: 3 the trap, 4 the directory change, 5 a
        // signal that did not end the child.
        if (mpick::set_break_trap(start_dir) != 0) ::_exit(3);
        qpt::set_terminal_restore(mark_directory);
        if (dos::change_dir("A\\SUB") != 0) ::_exit(4);
        ::raise(SIGINT);
        ::_exit(5);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(text, "Control-C encountered - program aborted\n");
    // The marker's place proves that the handler changes directory before it restores the
    // terminal.
    EXPECT_TRUE(testutil::file_exists(proj(deep + "/TRAPPED")));
    EXPECT_FALSE(testutil::file_exists(proj(deep + "/A/SUB/TRAPPED")));
}

TEST_F(BreakTrap, StartDirectoryMustExist) {
    start();
    EXPECT_NE(mpick::set_break_trap("D:\\NOWHERE"), 0);
}

}  // namespace
