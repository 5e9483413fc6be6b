/*
 * Checks the exact text of the program banners and the build stamp, then the timed pause and the
 * key check on standard input. The pause tests install a substitute probe with set_key_probe and
 * put nullptr back at the end, because the setting outlives a single test. The terminal tests make
 * descriptor 0 the slave side of a pseudo-terminal, type on the master side from a second thread,
 * and then look at the leftover bytes and the terminal modes. TearDown gives the real standard
 * input back.
 */
#include "common/banner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qpt;

const char* kStamp = "Mon Jan  6 10:20:30 1992";

TEST(Banner, EachProgramsLines) {
    EXPECT_EQ(format_banner(kSavlintBanner, " SAVLINT ", kStamp),
              " SAVLINT  -- Version 1.0.074" + std::string(28, ' ') + kStamp +
                  "\n\n       Copyright (C) Vandrel 1990, 1991, 1992.\n" + std::string(30, ' ') +
                  "All rights reserved.\n");
    EXPECT_EQ(format_banner(kPlotqBanner, "PLOTQ", kStamp), "PLOTQ    -- Version 1.0.091" + std::string(28, ' ') +
                                                                kStamp +
                                                                "\n       Copyright (C) Vandrel 1990, 1991, 1992.\n" +
                                                                std::string(30, ' ') + "All rights reserved.\n");
    EXPECT_EQ(format_banner(kMpickBanner, " MPICK  ", kStamp).substr(0, 55 + 24),
              " MPICK   -- Version 2.1.071" + std::string(28, ' ') + kStamp);
    EXPECT_EQ(format_banner(kQlxxrefBanner, "QLXXREF ", kStamp),
              std::string("QLXXREF  -- Version 1.5\t\t\t") + kStamp +
                  "\n\t Copyright (C) Vandrel 1991, 1992.\n\t\t\tAll rights reserved.\n");
}

TEST(Banner, EmptyNameHandsBackTheVersion) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(show_version_banner(kSavlintBanner, "", kStamp), "1.0.074");
    // The blanks around 1.5 belong to the returned version; it is not trimmed.
    EXPECT_EQ(show_version_banner(kQlxxrefBanner, "", kStamp), " 1.5 ");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Banner, BuildStamp) {
    // The weekday is not in the input, so it has to be worked out from the date. The day keeps its
    // two-column width.
    EXPECT_STREQ(make_build_stamp("Jan  6 1992", "10:20:30").data(), "Mon Jan  6 10:20:30 1992");
    EXPECT_STREQ(make_build_stamp("Feb 29 2024", "23:59:59").data(), "Thu Feb 29 23:59:59 2024");
    EXPECT_STREQ(make_build_stamp("Dec 31 1999", "00:00:00").data(), "Fri Dec 31 00:00:00 1999");
}

// A key source that reports a key after a number of probes.
struct FakeKeys {
    static inline int calls = 0, key_after = 0, waited_ms = 0;
    static inline bool took = false;
    static bool probe(int wait_ms, bool take) {
        ++calls;
        // The call is counted before the test, so key_after 1 reports a key on the first probe and
        // 3 would give two empty probes first.
        if (calls >= key_after) {
            took = take;
            return true;
        }
        waited_ms += wait_ms;
        return false;
    }
};

TEST(Banner, KeyEndsThePauseAndIsTakenOnlyWhenAsked) {
    set_key_probe(FakeKeys::probe);
    for (bool take : {true, false}) {
        FakeKeys::calls = 0;
        FakeKeys::key_after = 1;
        // Starts as the opposite of what is expected, so the check below passes only if the probe
        // ran and was handed this take value.
        FakeKeys::took = !take;
        auto start = std::chrono::steady_clock::now();
        pause_ticks(36, take);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_EQ(FakeKeys::calls, 1);
        EXPECT_EQ(FakeKeys::took, take);
    }
    set_key_probe(nullptr);
}

TEST(Banner, TickPauseLastsThirtySevenTicks) {
    // A probe that sleeps as asked and never sees a key.
    set_key_probe([](int wait_ms, bool) {
        // Nanoseconds must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
        timespec t{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
        nanosleep(&t, nullptr);
        return false;
    });
    auto start = std::chrono::steady_clock::now();
    pause_ticks(36, true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    set_key_probe(nullptr);
    // A tick is about 55 ms, so a pause of 36 must last at least 37 ticks, about 2.03 s.
    EXPECT_GE(seconds, 37 * 65536.0 / 1193180.0);
    EXPECT_LT(seconds, 2.5);
}

// Standard input on a terminal: the pause's key check puts the terminal in
// single-key mode without echo while it waits and gives its modes back.
class TerminalKeys : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The skip leaves both descriptors at -1, so TearDown, which still runs, touches nothing.
        if (master_ < 0) GTEST_SKIP() << "no pseudo-terminal";
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        // Must come before the dup2 below, which would otherwise lose the real standard input.
        saved_stdin_ = ::dup(STDIN_FILENO);
        ::dup2(slave, STDIN_FILENO);
        ::close(slave);
        ASSERT_EQ(::tcgetattr(STDIN_FILENO, &before_), 0);
    }
    void TearDown() override {
        if (saved_stdin_ >= 0) {
            ::dup2(saved_stdin_, STDIN_FILENO);
            ::close(saved_stdin_);
        }
        if (master_ >= 0) ::close(master_);
    }
    // Types the bytes on the terminal after a short while, during the wait.
    std::thread type_later(std::string keys) {
        // The keys are copied into the thread because the parameter is gone once this returns. The
        // thread also uses the fixture, so join it before the test ends.
        return std::thread([this, keys] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            (void)!::write(master_, keys.data(), keys.size());
        });
    }
    // The bytes waiting on the terminal, read in single-key mode.
    std::string waiting() {
        termios raw = before_;
        // In line mode a lone "k" without a newline would not be readable and would seem to be
        // missing.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        std::string out;
        char buf[16];
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // Reading ends once 50 ms pass with nothing new.
        while (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        ::tcsetattr(STDIN_FILENO, TCSANOW, &before_);
        return out;
    }
    bool modes_as_before() {
        termios now{};
        ::tcgetattr(STDIN_FILENO, &now);
        return now.c_lflag == before_.c_lflag && now.c_cc[VMIN] == before_.c_cc[VMIN];
    }
    int master_ = -1;
    int saved_stdin_ = -1;
    termios before_{};
};

TEST_F(TerminalKeys, AKeyEndsTheWaitAndIsTakenWhole) {
    struct Case {
        // A string, not a char pointer, as an extended key begins with a zero byte.
        std::string keys;
        bool take;
        std::string left;
    } cases[] = {
        {"k", true, ""},
        {std::string("\0;", 2), true, ""},  // an extended key (F1): both bytes
        {"k", false, "k"},                  // left waiting for the program
    };
    for (const auto& c : cases) {
        std::thread typist = type_later(c.keys);
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(stdin_key_probe(3000, c.take));
        // Half the 3000 ms wait: the key, typed after about 100 ms, must have ended it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
        typist.join();
        EXPECT_TRUE(modes_as_before());
        EXPECT_EQ(waiting(), c.left) << c.take;
    }
    // No key: the wait runs out and reports none.
    EXPECT_FALSE(stdin_key_probe(50, true));
    EXPECT_TRUE(modes_as_before());
}

// A signal during the wait (a resize, say) does not start the wait over.
TEST_F(TerminalKeys, SignalsDoNotLengthenTheWait) {
    struct sigaction quiet {
    }, before{};
    // An empty handler, because an ignored signal would not interrupt the wait at all.
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR2, &quiet, &before), 0);
    // Taken here, outside the lambda, so the signals reach the thread that waits.
    const pthread_t waiter = ::pthread_self();
    std::atomic<bool> stop{false};
    std::thread signaller([&] {
        // Up to 40 signals 40 ms apart cover 1600 ms. A 300 ms wait that began again at each one
        // would last about 1900 ms, well over the 900 allowed below.
        for (int i = 0; i < 40 && !stop; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            ::pthread_kill(waiter, SIGUSR2);
        }
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stdin_key_probe(300, true));
    auto waited = std::chrono::steady_clock::now() - start;
    stop = true;
    // Joined before the old action returns, since a late SIGUSR2 with its default action would end
    // the process.
    signaller.join();
    ::sigaction(SIGUSR2, &before, nullptr);
    EXPECT_LT(waited, std::chrono::milliseconds(900));
    EXPECT_TRUE(modes_as_before());
}

}  // namespace
