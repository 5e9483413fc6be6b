// A private tmux server for smoke tests of programs on a real terminal: one
// session named "demo", its pane read back as text.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"

namespace tmuxtest {

class Tmux {
public:
    explicit Tmux(const std::string& socket) : socket_(socket) {}
    ~Tmux() { tmux({"kill-server"}); }

    testutil::RunResult tmux(std::vector<std::string> args) {
        std::vector<std::string> argv = {"/usr/bin/env", "tmux", "-S", socket_};
        argv.insert(argv.end(), args.begin(), args.end());
        testutil::RunOptions options;
        options.timeout_seconds = 20;
        return testutil::run(argv, options);
    }
    std::string pane() { return tmux({"capture-pane", "-p", "-t", "demo"}).out; }
    void keys(std::vector<std::string> keys) {
        std::vector<std::string> args = {"send-keys", "-t", "demo"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }
    // Waits until the pane shows the text; the pane at the end is returned.
    bool wait_for(const std::string& text, std::string& seen, int seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            seen = pane();
            if (seen.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string socket_;
};

inline bool wait_for_file_text(const std::string& path, const std::string& text, int seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (testutil::file_exists(path) && testutil::read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline bool tmux_missing() { return testutil::run({"/usr/bin/env", "tmux", "-V"}).exit_code != 0; }

}  // namespace tmuxtest
