// Helpers for tests: temporary directories, files, and running the built programs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testutil {

// A fresh directory under TMPDIR, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
// Writes the bytes, creating parent directories.
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
void make_dirs(const std::string& path);

struct RunResult {
    int exit_code = -1;  // the exit status, or 128 + signal
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string cwd;                         // "" : the test's directory
    std::map<std::string, std::string> env;  // added to (or replacing) the environment
    std::vector<std::string> unset;          // removed from the environment
    std::string input;                       // standard input (a pipe, then closed)
    bool stdin_null = true;                  // with no input: /dev/null
    int timeout_seconds = 60;
};

// Runs a program with an argument vector and collects its output.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// Text with CR LF line ends from text with LF ones.
std::string crlf(const std::string& text);

// What an ordinary user is denied, the superuser (as CI may run) is not: such
// tests run that part as the user nobody when they run as the superuser. The
// files it needs must be open to others, or owned by kOrdinaryUser.
constexpr int kOrdinaryUser = 65534;
// The start of an argument vector that runs a program as an ordinary user:
// nothing for an ordinary user, setpriv to kOrdinaryUser for the superuser.
// false when the superuser has no setpriv.
bool ordinary_user_argv(std::vector<std::string>& argv);
// Opens the tree below dir (dir too) to an ordinary user: every directory
// rwx for all, every file 0666.
void open_tree_to_others(const std::string& dir);
// Runs f in a child process as an ordinary user and returns the child's exit
// code, f's result (0 to 254), or -1 when the child could not be made or drop
// its privileges.
int run_as_ordinary_user(const std::function<int()>& f);

}  // namespace testutil
