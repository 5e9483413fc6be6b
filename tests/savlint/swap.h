// Swaps a file's name for a link to a decoy the moment the file is created,
// from a thread of the test, while the program under test goes on: shows
// whether the program reads the file back by its name.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#include "tests/support/testutil.h"

namespace swaptest {

class SwapOnCreate {
public:
    // Watches dir for the creation of name; the decoy's bytes go to a file
    // beside it.
    SwapOnCreate(const std::string& dir, const std::string& name, const std::string& decoy) {
        fd_ = ::inotify_init1(IN_CLOEXEC);
        if (fd_ < 0 || ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE) < 0) return;
        testutil::write_file(dir + "/decoy", decoy);
        thread_ = std::thread([this, dir, name] {
            alignas(inotify_event) char buf[4096];
            for (;;) {
                struct pollfd wait_for {
                    fd_, POLLIN, 0
                };
                if (::poll(&wait_for, 1, 20000) != 1) return;  // never created
                ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n <= 0) return;
                for (char* p = buf; p < buf + n;) {
                    auto* e = reinterpret_cast<inotify_event*>(p);
                    if (e->len && name == e->name) {
                        const std::string link = dir + "/swap-link";
                        swapped_ = ::symlink((dir + "/decoy").c_str(), link.c_str()) == 0 &&
                                   ::rename(link.c_str(), (dir + "/" + name).c_str()) == 0;
                        return;
                    }
                    p += sizeof(inotify_event) + e->len;
                }
            }
        });
    }
    ~SwapOnCreate() { join(); }
    // Waits for the swap; whether it was made.
    bool join() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return swapped_;
    }

private:
    int fd_ = -1;
    bool swapped_ = false;
    std::thread thread_;
};

// A save/load/verify file whose check takes long enough for the swap: many
// good records, and one faulty one at the end.
inline std::string slow_slv() {
    std::string text;
    text.reserve(30u << 20);
    while (text.size() < (30u << 20)) text += "D,1;\n";
    return text + "X,1;\n";
}

}  // namespace swaptest
