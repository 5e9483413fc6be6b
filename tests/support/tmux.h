// Driving a program in a detached tmux session on a private server socket,
// for smoke tests on a real terminal.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/testutil.h"

namespace testutil {

class Tmux {
public:
    explicit Tmux(std::string socket, std::string session = "demo")
        : socket_(std::move(socket)), session_(std::move(session)) {}
    ~Tmux() { tmux({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    RunResult tmux(std::vector<std::string> args) {
        std::vector<std::string> argv = {"/usr/bin/env", "tmux", "-S", socket_};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.timeout_seconds = 20;
        return run(argv, options);
    }
    // The session the calls below work on.
    void use(std::string session) { session_ = std::move(session); }
    std::string pane() { return tmux({"capture-pane", "-p", "-t", session_}).out; }
    void keys(std::vector<std::string> keys) {
        std::vector<std::string> args = {"send-keys", "-t", session_};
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
    std::string session_;
};

inline bool tmux_missing() { return run({"/usr/bin/env", "tmux", "-V"}).exit_code != 0; }

}  // namespace testutil
