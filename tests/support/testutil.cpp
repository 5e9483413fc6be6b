/*
 * Builds scratch directories and files for tests and runs programs or functions in child
 * processes. Running a program prepares its arguments and environment before the fork, then feeds
 * its input from a thread while the caller collects both outputs until they close or time runs
 * out. Two helpers give up superuser rights: one supplies a command prefix that callers put before
 * a program's own arguments, the other runs a function in a forked child. Both leave an ordinary
 * user as is, and a tree may need opening to others first.
 */
#include "tests/support/testutil.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testutil {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qpt-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    // Symbolic links are resolved, so the path matches what a program started there gets from
    // getcwd.
    path_ = std::filesystem::canonical(buf.data()).string();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything writable again so read-only fixtures can go too.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a directory only on the next increment, so adding owner rights here
        // lets it descend into one that was unreadable.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void make_dirs(const std::string& path) { std::filesystem::create_directories(path); }

void write_file(const std::string& path, const std::string& bytes) {
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no directory.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << bytes;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
    // A path that cannot be examined gives false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each LF gains a CR even after an existing one: "a\r\n" becomes "a\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// execve searches no PATH, so argv[0] must be a path. Exit code -2 means the time ran out; 126 and
// 127 also stand for a failed chdir and a failed exec.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe(in_pipe) || ::pipe(out_pipe) || ::pipe(err_pipe)) throw std::runtime_error("pipe failed");

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // Removal comes first, so a name in both unset and env ends up set.
    for (const auto& name : options.unset) env.erase(name);
    for (const auto& [k, v] : options.env) env[k] = v;
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // Pointers are taken only once env_strings is complete, since its growth could move the
    // strings.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the programs must not touch one
        // Empty input with stdin_null false still gets the pipe, which the feeder closes at once,
        // so the program reads end of file.
        if (!options.input.empty() || !options.stdin_null) {
            ::dup2(in_pipe[0], 0);
        } else {
            int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
        }
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        // If the child kept in_pipe[1], it would never see end of file on its own input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // Writing happens beside the reading loop; otherwise large input and large output could each
    // fill a pipe and block both processes.
    std::thread feeder([&] {
        const char* p = options.input.data();
        size_t left = options.input.size();
        // With SIGPIPE ignored, a program that exits before reading its input makes write fail
        // instead of killing the test process.
        std::signal(SIGPIPE, SIG_IGN);
        while (left > 0) {
            ssize_t w = ::write(in_pipe[1], p, left);
            if (w <= 0) break;
            p += w;
            left -= static_cast<size_t>(w);
        }
        ::close(in_pipe[1]);
    });
    RunResult result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_count = 2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool timed_out = false;
    // The end is both pipes closing, not the program's exit: a background child holding them open
    // keeps this waiting until the deadline.
    while (open_count > 0) {
        int left_ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // This also keeps a negative timeout, which means wait forever, from reaching poll.
        if (left_ms <= 0) {
            timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, left_ms) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can still be awaited.
                fds[i].fd = -1;
                --open_count;
            } else {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    feeder.join();
    // Tested first, because the SIGKILL sent at the deadline would otherwise show as 128 + 9 =
    // 137.
    if (timed_out)
        result.exit_code = -2;
    else if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exit_code = 128 + WTERMSIG(status);
    return result;
}

bool ordinary_user_argv(std::vector<std::string>& argv) {
    argv.clear();
    if (::geteuid() != 0) return true;
    if (!file_exists("/usr/bin/setpriv")) return false;
    const std::string id = std::to_string(kOrdinaryUser);
    argv = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    return true;
}

void open_tree_to_others(const std::string& dir) {
    namespace fs = std::filesystem;
    // Modes are replaced, not added to, so files lose any execute bit.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666));
    fs::permissions(dir, fs::perms::all);
}

int run_as_ordinary_user(const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Groups go before the user id, because after setresuid the process may no longer change
        // them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0 ||
             ::setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0))
            ::_exit(255);
        ::_exit(f() & 0xFF);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Status 255 is reserved for failure, so f returning 255 or -1 gives -1, as does death by a
    // signal.
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

}  // namespace testutil
