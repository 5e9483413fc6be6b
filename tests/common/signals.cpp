#include "common/signals.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void first(int) {}
void second(int) {}
void outside(int) {}

qpt::SignalHandler now(int sig) {
    struct sigaction a {};
    ::sigaction(sig, nullptr, &a);
    return a.sa_handler;
}

// Owners ending in order, out of order, and after someone outside the module
// replaced the handler: a handler that is gone is never revived.
TEST(Signals, RemovalPutsBackOnlyWhatIsStillOwned) {
    const int sig = SIGUSR1;
    ASSERT_TRUE(qpt::signal_is_default(sig));

    ASSERT_EQ(qpt::install_handler(sig, first), 0);
    ASSERT_EQ(qpt::install_handler(sig, second), 0);
    EXPECT_EQ(now(sig), &second);
    EXPECT_EQ(qpt::remove_handler(sig, second), 0);  // in order
    EXPECT_EQ(now(sig), &first);
    EXPECT_EQ(qpt::remove_handler(sig, first), 0);
    EXPECT_TRUE(qpt::signal_is_default(sig));

    ASSERT_EQ(qpt::install_handler(sig, first), 0);
    ASSERT_EQ(qpt::install_handler(sig, second), 0);
    EXPECT_EQ(qpt::remove_handler(sig, first), 0);  // out of order: the later one stays
    EXPECT_EQ(now(sig), &second);
    EXPECT_EQ(qpt::remove_handler(sig, second), 0);  // and puts back what the first replaced
    EXPECT_TRUE(qpt::signal_is_default(sig));

    ASSERT_EQ(qpt::install_handler(sig, first), 0);
    std::signal(sig, outside);
    EXPECT_EQ(qpt::remove_handler(sig, first), 0);  // not ours any more: left alone
    EXPECT_EQ(now(sig), &outside);
    EXPECT_EQ(qpt::remove_handler(sig, first), -1);  // never installed now
    std::signal(sig, SIG_DFL);
}

// Every signal that ends the process by default gets the handler, unless the
// program has its own; SIGPIPE and SIGXFSZ are ignored; the stop, continue
// and ignored-by-default signals are left alone; removal puts all back.
TEST(Signals, EndSignalsHandledCoversEveryEndingSignal) {
    ASSERT_EQ(qpt::install_handler(SIGINT, first), 0);  // a program's own trap
    {
        qpt::EndSignalsHandled ending(second);
        for (int sig :
             {SIGHUP, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGSYS, SIGRTMIN, SIGRTMAX})
            EXPECT_EQ(now(sig), &second) << sig;
        EXPECT_EQ(now(SIGPIPE), SIG_IGN);
        EXPECT_EQ(now(SIGXFSZ), SIG_IGN);
        EXPECT_EQ(now(SIGINT), &first);
        for (int sig : {SIGTSTP, SIGCONT, SIGCHLD, SIGWINCH, SIGURG}) EXPECT_TRUE(qpt::signal_is_default(sig)) << sig;
    }
    for (int sig : {SIGHUP, SIGTERM, SIGUSR1, SIGPIPE, SIGXFSZ, SIGRTMIN})
        EXPECT_TRUE(qpt::signal_is_default(sig)) << sig;
    EXPECT_EQ(now(SIGINT), &first);
    EXPECT_EQ(qpt::remove_handler(SIGINT, first), 0);
}

// Installing the newest handler again adds no owner: one removal undoes it.
TEST(Signals, InstallingAgainIsOneOwner) {
    const int sig = SIGUSR2;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(qpt::install_handler(sig, first), 0);
    EXPECT_EQ(qpt::remove_handler(sig, first), 0);
    EXPECT_TRUE(qpt::signal_is_default(sig));
}

// A stop signal delivered with its default action stops the process; on
// continuing, the handler is back.
TEST(Signals, RaiseAsDefaultStopsAndComesBack) {
    static volatile sig_atomic_t stopped_and_back = 0;
    pid_t child = ::fork();
    if (child == 0) {
        // A group of its own whose parent is outside it: never orphaned, so
        // the stop is not discarded however the tests were started.
        ::setpgid(0, 0);
        qpt::install_handler(SIGTSTP, [](int sig) {
            qpt::raise_as_default(sig);
            stopped_and_back = 1;
        });
        ::raise(SIGTSTP);
        ::_exit(stopped_and_back && now(SIGTSTP) != SIG_DFL ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
