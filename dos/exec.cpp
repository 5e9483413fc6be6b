/*
 * Starts other programs, either in place of the current one or as a child that is waited for or
 * fed through a pipe. A bare program name is first searched for in a path list, then the argument
 * strings are turned into the null-terminated pointer arrays that exec and spawn take. Signal,
 * descriptor and stream changes are held in scope objects, so they are undone on every return.
 * Failures come back as -1, with the reason in errno where a system call or the search failed. A
 * piped child must be handed to finish_program, which closes the pipe and collects the exit
 * status.
 */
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
    // confstr counts the terminating null, so a 13-character list such as "/bin:/usr/bin" reports
    // 14; the resize below drops that last byte.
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

// Pairs the init and destroy calls of the spawn attributes and file actions, so early returns
// release them too. Copying is barred because a copy would destroy the same objects twice.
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
    // "PATH=/bin" gives "PATH"; an entry without '=' counts as a name in whole. Comparing names
    // drops the inherited entry, so the child does not see two values for one variable.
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

// The pointers borrow the strings' storage: the vector passed in must outlive the result and stay
// unchanged until the exec or spawn call. An empty vector gives just the closing null.
std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// For the length of a replacement: every signal the program ignores back at
// its default, none blocked, and descriptors from 3 up closed by the exec.
// When the exec fails all of it is put back.
class ReplacementSetup {
public:
    ReplacementSetup() {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, &old_mask_);
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction old {};
            // Only ignored signals need work here: an exec resets caught signals to their default
            // by itself but carries ignored ones over.
            if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_IGN) continue;
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            if (::sigaction(sig, &dfl, nullptr) == 0) ignored_.push_back(sig);
        }
        long max = ::sysconf(_SC_OPEN_MAX);
        // sysconf gives -1 when there is no fixed limit, and the limit can be huge; the cap bounds
        // the number of fcntl calls.
        if (max < 0 || max > 65536) max = 65536;
        for (int fd = 3; fd < max; ++fd) {
            int flags = ::fcntl(fd, F_GETFD);
            // Closed descriptors and those already marked are left out of marked_, so the
            // destructor clears the flag only where it was set here.
            if (flags < 0 || (flags & FD_CLOEXEC)) continue;
            if (::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0) marked_.push_back(fd);
        }
    }
    ~ReplacementSetup() {
        // Reached only when the exec failed; the calls below may change errno, and the caller
        // needs the one execv left.
        int saved = errno;
        for (int fd : marked_) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        for (int sig : ignored_) ::sigaction(sig, &ign, nullptr);
        ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
        errno = saved;
    }
    ReplacementSetup(const ReplacementSetup&) = delete;
    ReplacementSetup& operator=(const ReplacementSetup&) = delete;

private:
    sigset_t old_mask_{};
    std::vector<int> ignored_;
    std::vector<int> marked_;
};

}  // namespace

// Does not return on success. The file is used as given, with no path search, and the environment
// is passed on unchanged. On failure, setup is destroyed before the caller gets -1.
int replace_program(const std::string& file, const std::vector<std::string>& argv) {
    if (argv.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::vector<char*> args = pointers_to(argv);
    ReplacementSetup setup;
    ::execv(file.c_str(), args.data());
    return -1;
}

std::string find_program(std::string_view name, std::string_view path_list) {
    if (name.empty()) return {};
    // A name with a slash is a path already and is returned unchecked; if it cannot be run, the
    // later spawn reports that.
    if (name.find('/') != std::string_view::npos) return std::string(name);
    size_t start = 0;
    // With "/bin:/usr/bin" the entries start at 0 and 5; after the second, start is 14, past the
    // size of 13, and the loop ends.
    while (start <= path_list.size()) {
        size_t end = path_list.find(':', start);
        if (end == std::string_view::npos) end = path_list.size();
        std::string_view dir = path_list.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries are skipped, so a program is never picked up from the current
        // directory through the list.
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate(dir);
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        if (is_executable_file(candidate)) return candidate;
    }
    return {};
}

// An unset PATH falls back to the system's default list, while one set to an empty string finds no
// bare name.
std::string find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    return find_program(name, path ? std::string_view(path) : std::string_view(default_path_list()));
}

namespace {

// The program file of argv[0]; "" (errno ENOENT) when there is no such
// program.
std::string program_file(const std::vector<std::string>& argv) {
    std::string file;
    if (!argv.empty() && !argv[0].empty()) file = find_program(argv[0]);
    if (file.empty()) errno = ENOENT;
    return file;
}

// Only fills in the two signal sets; they take effect once the caller also sets the matching
// SETSIGDEF and SETSIGMASK flags.
void set_default_signals(SpawnSetup& setup) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&setup.attr, &all);
    ::posix_spawnattr_setsigmask(&setup.attr, &none);
}

// The child's exit status, or 128 plus the signal that ended it (also in
// *end_signal when given, else 0 there), or -1.
int wait_for(pid_t pid, int* end_signal = nullptr) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal handled during the wait interrupts waitpid without the child having ended, so
        // the wait is repeated.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        if (end_signal) *end_signal = WTERMSIG(status);
        // A child ended by SIGINT (2) gives 130, the same as one that exits with 130 itself;
        // end_signal tells the two apart.
        return 128 + WTERMSIG(status);
    }
    return -1;
}

}  // namespace

int run_program(const std::vector<std::string>& argv, const ExecOptions& options) {
    std::string file = program_file(argv);
    if (file.empty()) return -1;
    return run_program_file(file, argv, options);
}

int run_program_file(const std::string& file, const std::vector<std::string>& argv, const ExecOptions& options,
                     int* end_signal) {
    if (end_signal) *end_signal = 0;
    if (argv.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::vector<char*> args = pointers_to(argv);
    std::vector<std::string> env_strings;
    if (!options.set_env.empty()) env_strings = child_environment(options.set_env);
    // Without set_env this holds only the null and is not used: the spawn below gets environ
    // itself.
    std::vector<char*> env = pointers_to(env_strings);

    SpawnSetup setup;
    short flags = 0;
    if (options.default_signals) {
        set_default_signals(setup);
        flags |= POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    }
    ::posix_spawnattr_setflags(&setup.attr, flags);
    if (options.only_standard_streams) ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (options.input == ChildInput::null_device)
        ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Ignoring starts before the child exists, so no interrupt slips in
    // between starting and waiting.
    InterruptsIgnored ignored(options.ignore_interrupts);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, args.data(),
                           options.set_env.empty() ? environ : env.data());
    if (rc != 0) {
        // posix_spawn returns its error code instead of setting errno, so it is copied there for
        // the caller.
        errno = rc;
        return -1;
    }
    return wait_for(pid, end_signal);
}

int start_program_with_pipe(const std::vector<std::string>& argv, PipedChild& child) {
    child = PipedChild{};
    std::string file = program_file(argv);
    if (file.empty()) return -1;
    std::vector<char*> args = pointers_to(argv);
    int fds[2];
    // Close-on-exec keeps the write end out of the child; holding it, the child would never see
    // the end of its own input.
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;

    SpawnSetup setup;
    // The file actions run in the order they are added: standard output must already be /dev/null
    // when standard error is duplicated from it.
    set_default_signals(setup);
    ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    ::posix_spawn_file_actions_adddup2(&setup.actions, fds[0], STDIN_FILENO);
    ::posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, args.data(), environ);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        errno = rc;
        return -1;
    }
    child.pid = pid;
    child.input = fds[1];
    return 0;
}

// The pipe is closed before the wait, since a child reading to the end of its input would
// otherwise never finish. Both fields are reset to -1, so a second call closes nothing and returns
// -1.
int finish_program(PipedChild& child) {
    if (child.input >= 0) ::close(child.input);
    child.input = -1;
    if (child.pid < 0) return -1;
    int rc = wait_for(child.pid);
    child.pid = -1;
    return rc;
}

}  // namespace dos
