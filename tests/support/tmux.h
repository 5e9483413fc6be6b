// A private tmux server for tests on a real terminal: sessions of a given
// size, keys typed, panes read back; watched panes that keep a program's
// exit status and the terminal's modes before and after it, and the ends
// of a program by each ending signal.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/support/testutil.h"

namespace testutil {

// Waits until the file exists and holds the text.
inline bool wait_for_file_text(const std::string& path, const std::string& text, int seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (file_exists(path) && read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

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
        std::vector<std::string> args = {"-f",    "/dev/null", "new-session",        "-d", "-s",
                                         session, "-x",        std::to_string(cols), "-y", std::to_string(rows),
                                         "-c",    dir};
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

    // Runs the command in a session through a shell that keeps, in dir,
    // <session>.before and <session>.after (stty -a before and after it),
    // <session>.pid (the program's process: it runs in the shell's
    // foreground, with the signals at their defaults) and, written last,
    // <session>.rc (its status as the shell reports it: 128 + n after
    // signal n). The shell itself outlives a Ctrl-C or Ctrl-\ typed for the
    // program and then stays, so the pane keeps what the program left.
    RunResult start_watched(const std::string& session, const std::string& dir, std::vector<std::string> command,
                            int cols = 80, int rows = 25) {
        const std::string at = dir + "/" + session;
        std::vector<std::string> argv = {
            "/bin/sh", "-c",
            "trap : INT QUIT; ulimit -c 0; stty -a > '" + at + ".before'; sh -c 'echo $$ > \"$0\"; exec \"$@\"' '" +
                at + ".pid' \"$@\"; rc=$?; stty -a > '" + at + ".after'; echo $rc > '" + at + ".rc'; exec sleep 60",
            "sh"};
        argv.insert(argv.end(), command.begin(), command.end());
        return start(session, cols, rows, dir, argv);
    }

    // Waits for the program of start_watched to end: true with its status.
    static bool wait_end(const std::string& dir, const std::string& session, int& status, int seconds = 15) {
        const std::string rc = dir + "/" + session + ".rc";
        if (!wait_for_file_text(rc, "\n", seconds)) return false;
        status = std::atoi(read_file(rc).c_str());
        return true;
    }
    // The program's process id (0 until it runs).
    static int program_pid(const std::string& dir, const std::string& session) {
        const std::string pid = dir + "/" + session + ".pid";
        return wait_for_file_text(pid, "\n", 10) ? std::atoi(read_file(pid).c_str()) : 0;
    }

    // Waits until the pane shows every text in order, each below the one
    // before (a line each, found anywhere in its line).
    bool wait_for_lines(const std::vector<std::string>& texts, std::string& seen, int seconds = 10,
                        const std::string& session = "demo") {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            seen = pane(session);
            if (lines_in_order(seen, texts)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static bool lines_in_order(const std::string& pane, const std::vector<std::string>& texts) {
        size_t at = 0;
        for (const std::string& t : texts) {
            size_t found = pane.find(t, at);
            if (found == std::string::npos) return false;
            at = pane.find('\n', found);
            if (at == std::string::npos) at = pane.size();
        }
        return true;
    }

private:
    std::string socket_;
};

// The signals a screen program is ended by in the tests: Ctrl-C typed, and
// the others sent (SIGUSR1 for the ones no handler names).
struct EndingSignal {
    const char* name;
    int signal;
    bool typed;
};
inline const std::vector<EndingSignal>& ending_signals() {
    static const std::vector<EndingSignal> all = {{"CtrlC", SIGINT, true},
                                                  {"TERM", SIGTERM, false},
                                                  {"HUP", SIGHUP, false},
                                                  {"QUIT", SIGQUIT, false},
                                                  {"USR1", SIGUSR1, false}};
    return all;
}

// Where a screen program is when the signal comes: in its banner's pause,
// or with its screen up.
enum class Phase { banner, screen };
using SignalCase = std::tuple<Phase, EndingSignal>;

// Every phase with every ending signal, named like "BannerCtrlC".
inline auto signal_cases() {
    return testing::Combine(testing::Values(Phase::banner, Phase::screen), testing::ValuesIn(ending_signals()));
}
inline std::string signal_case_name(const testing::TestParamInfo<SignalCase>& info) {
    return std::string(std::get<0>(info.param) == Phase::banner ? "Banner" : "Screen") + std::get<1>(info.param).name;
}

// The environments of terminals a screen cannot use (env's arguments).
inline const std::vector<std::vector<std::string>>& refused_terminals() {
    static const std::vector<std::vector<std::string>> all = {{"TERM=dumb"}, {"-u", "TERM"}, {"TERM=no-such-terminal"}};
    return all;
}

struct SignalOutcome {
    bool ready = false;  // the pane showed the text to wait for
    bool ended = false;
    int status = -1;            // as the shell reports it
    std::string pane;           // the pane after the end
    std::string before, after;  // stty -a before and after the program
};

// Runs the command in a watched pane (Tmux::start_watched) and waits for its
// end; ready stays false.
inline SignalOutcome run_to_end(Tmux& tm, const std::string& dir, const std::string& session,
                                const std::vector<std::string>& command) {
    SignalOutcome out;
    if (tm.start_watched(session, dir, command).exit_code != 0) return out;
    out.ended = Tmux::wait_end(dir, session, out.status, 20);
    out.pane = tm.pane(session);
    out.before = read_file(dir + "/" + session + ".before");
    out.after = read_file(dir + "/" + session + ".after");
    return out;
}

// Runs the command in a pane of its own (dir is the current directory and
// holds the tmux socket), waits until the pane shows `ready` (and, with
// single_key, until the program has put the terminal in single-key mode),
// ends the program by the signal and waits for the end.
inline SignalOutcome end_by_signal(const std::string& dir, const std::vector<std::string>& command,
                                   const std::string& ready, const EndingSignal& how, bool single_key = false) {
    SignalOutcome out;
    Tmux tm(dir + "/tmux.sock");
    if (tm.start_watched("run", dir, command).exit_code != 0) return out;
    out.ready = tm.wait_for(ready, out.pane, 20, "run");
    if (out.ready && single_key) {
        const std::string tty = tm.tmux({"display", "-p", "-t", "run", "#{pane_tty}"}).out;
        const std::string path = tty.substr(0, tty.find('\n'));
        out.ready = false;
        for (int i = 0; i < 200 && !out.ready; ++i) {
            out.ready = run({"/usr/bin/env", "stty", "-a", "-F", path}).out.find("-icanon") != std::string::npos;
            if (!out.ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!out.ready) return out;
    if (how.typed) {
        tm.keys({"C-c"}, "run");
    } else if (int pid = Tmux::program_pid(dir, "run"); pid > 0) {
        ::kill(pid, how.signal);
    }
    out.ended = Tmux::wait_end(dir, "run", out.status, 20);
    out.pane = tm.pane("run");
    out.before = read_file(dir + "/run.before");
    out.after = read_file(dir + "/run.after");
    return out;
}

}  // namespace testutil
