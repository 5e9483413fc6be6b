#include "dos/exec.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/signals.h"

extern char** environ;

namespace dos {
namespace {

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string default_path_list() {
    size_t n = ::confstr(_CS_PATH, nullptr, 0);
    if (n == 0) return "/bin:/usr/bin";
    std::string buf(n, '\0');
    ::confstr(_CS_PATH, buf.data(), n);
    buf.resize(n - 1);
    return buf;
}

// Sets SIGINT and SIGQUIT to be ignored for its lifetime, then puts the
// program's own handling back.
class InterruptsIgnored {
public:
    explicit InterruptsIgnored(bool on) : on_(on) {
        if (!on_) return;
        qpt::install_handler(SIGINT, SIG_IGN);
        qpt::install_handler(SIGQUIT, SIG_IGN);
    }
    ~InterruptsIgnored() {
        if (!on_) return;
        qpt::remove_handler(SIGQUIT, SIG_IGN);
        qpt::remove_handler(SIGINT, SIG_IGN);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

private:
    bool on_;
};

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawnattr_init(&attr);
        ::posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
};

// The program's environment with the options' variables put in.
std::vector<std::string> child_environment(const std::vector<std::string>& set_env) {
    std::vector<std::string> env;
    auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& s : set_env) replaced = replaced || name_of(s) == name_of(entry);
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), set_env.begin(), set_env.end());
    return env;
}

std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string find_program(std::string_view name, std::string_view path_list) {
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) return std::string(name);
    size_t start = 0;
    while (start <= path_list.size()) {
        size_t end = path_list.find(':', start);
        if (end == std::string_view::npos) end = path_list.size();
        std::string_view dir = path_list.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate(dir);
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        if (is_executable_file(candidate)) return candidate;
    }
    return {};
}

std::string find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    return find_program(name, path ? std::string_view(path) : std::string_view(default_path_list()));
}

int run_program(const std::vector<std::string>& argv, const ExecOptions& options) {
    if (argv.empty() || argv[0].empty()) {
        errno = ENOENT;
        return -1;
    }
    std::string file = find_program(argv[0]);
    if (file.empty()) {
        errno = ENOENT;
        return -1;
    }

    std::vector<char*> args = pointers_to(argv);
    std::vector<std::string> env_strings;
    if (!options.set_env.empty()) env_strings = child_environment(options.set_env);
    std::vector<char*> env = pointers_to(env_strings);

    SpawnSetup setup;
    short flags = 0;
    if (options.default_signals) {
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&setup.attr, &all);
        ::posix_spawnattr_setsigmask(&setup.attr, &none);
        flags |= POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    }
    ::posix_spawnattr_setflags(&setup.attr, flags);
    if (options.input == ChildInput::null_device)
        ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Ignoring starts before the child exists, so no interrupt slips in
    // between starting and waiting.
    InterruptsIgnored ignored(options.ignore_interrupts);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, args.data(),
                           options.set_env.empty() ? environ : env.data());
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace dos
