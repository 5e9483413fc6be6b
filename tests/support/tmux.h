// A private tmux server for smoke tests on a real terminal: sessions of a
// given size, keys typed, panes read back.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"

namespace testutil {

class Tmux {
public:
    // The server's socket: a path in the test's temporary folder, so
    // parallel runs never share one.
    explicit Tmux(const std::string& socket) : socket_(socket) {}
    ~Tmux() { tmux({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    static bool missing() { return run({"/usr/bin/env", "tmux", "-V"}).exit_code != 0; }

    RunResult tmux(std::vector<std::string> args) {
        std::vector<std::string> argv = {"/usr/bin/env", "tmux", "-S", socket_};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.timeout_seconds = 20;
        return run(argv, options);
    }
    // A detached session of cols x rows in the directory running the command.
    RunResult start(const std::string& session, int cols, int rows, const std::string& dir,
                    std::vector<std::string> command) {
        std::vector<std::string> args = {"-f", "/dev/null", "new-session", "-d", "-s", session, "-x", std::to_string(cols),
                                         "-y", std::to_string(rows), "-c", dir};
        args.insert(args.end(), command.begin(), command.end());
        return tmux(args);
    }
    std::string pane(const std::string& session = "demo") { return tmux({"capture-pane", "-p", "-t", session}).out; }
    void keys(std::vector<std::string> keys, const std::string& session = "demo") {
        std::vector<std::string> args = {"send-keys", "-t", session};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }
    // Typed as it stands (UTF-8 included), no key names.
    void text(const std::string& text, const std::string& session = "demo") {
        tmux({"send-keys", "-t", session, "-l", text});
    }
    // Waits until the pane shows the text; the pane at the end is returned.
    bool wait_for(const std::string& text, std::string& seen, int seconds = 10, const std::string& session = "demo") {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            seen = pane(session);
            if (seen.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string socket_;
};

// Waits until the file exists and holds the text.
inline bool wait_for_file_text(const std::string& path, const std::string& text, int seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (file_exists(path) && read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace testutil
