// The handlers run in child processes, since each ends its process.
#include "plotq/traps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "common/terminal_restore.h"

namespace {

// The test that takes a Child must close out and reap pid, as start does neither.
struct Child {
    pid_t pid;
    int out;
};

// Installs the handlers, registers a restore routine that writes "R", then
// raises the signal.
Child start(int signal_number) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // Code 99 marks a failed installation and 98 a raise that let the child go on, so neither
        // passes silently.
        if (plotq::set_signals() != 0) ::_exit(99);
        qpt::set_terminal_restore([] { (void)::write(STDOUT_FILENO, "R", 1); });
        ::raise(signal_number);
        ::_exit(98);
    }
    ::close(fds[1]);
    // With the parent's write end closed, the child holds the last one, and the reader gets end of
    // file when the child exits.
    return {pid, fds[0]};
}

TEST(Signals, EachHandlerRestoresWritesWaitsAndExits) {
    struct Case {
        int signal_number;
        const char* message;
        int code;
        Child child{};
    } cases[] = {
        {SIGINT, "Cancelled by operator", plotq::EXIT_CANCELLED},
        {SIGFPE, "Floating point exception", plotq::EXIT_ABORTED},
        {SIGABRT, "Runtime error", plotq::EXIT_ABORTED},
    };
    auto begin = std::chrono::steady_clock::now();
    // All three start before the first is read, so their pauses overlap; one after another they
    // would overrun the upper limit below.
    for (auto& c : cases) c.child = start(c.signal_number);
    for (auto& c : cases) {
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = ::read(c.child.out, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        ::close(c.child.out);
        int status = 0;
        ::waitpid(c.child.pid, &status, 0);
        // A handler must end its process by an exit, even for SIGABRT; a child killed by the
        // signal fails here.
        ASSERT_TRUE(WIFEXITED(status)) << c.message;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.message;
        // The leading R shows that the terminal was restored before the message was written.
        EXPECT_EQ(out, std::string("R\a\n\nAborting - ") + c.message + "\n\n");
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GT(seconds, 1.9);  // the 3-second pause by whole clock seconds
    EXPECT_LT(seconds, 4.0);
}

}  // namespace
