/*
 * Gives a fuzz process one temporary directory to work in and turns a broken property into an
 * abort. init_workspace comes first: until it has run, workspace() is empty and relative names
 * given to the file helpers refer to the caller's directory. Failure messages go to standard
 * error, since standard output is discarded.
 */
#include "fuzz/support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/settings.h"
#include "dos/drives.h"

namespace qfuzz {
namespace {
std::string g_workspace;
}

void init_workspace() {
    // A filled g_workspace marks the set-up as done, so each input may call this.
    if (!g_workspace.empty()) return;
    char templ[] = "/tmp/qpt-fuzz-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_workspace = templ;
    if (chdir(templ) != 0) std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_workspace, ignored);
    });
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    // A headless screen that never waits: every key read ends the run at once.
    setenv("QPT_BACKEND", "headless", 1);
    // The environment must be settled before the two calls below, or values from the caller's
    // shell could change a run.
    unsetenv("QPT_DRIVES");
    unsetenv("QPT_SCREEN_LOG");
    qpt::reload_settings();
    dos::init_drives_from_environment();
}

const std::string& workspace() { return g_workspace; }

void write_file(const std::string& name, std::string_view data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void remove_file(const std::string& name) { unlink(name.c_str()); }

void property_failed(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

bool host_under(const std::string& host, const std::string& root) {
    // The slash test keeps /tmp/ab from counting as under /tmp/a.
    return host.compare(0, root.size(), root) == 0 &&
           (host.size() == root.size() || host[root.size()] == '/' || root.back() == '/');
}

}  // namespace qfuzz
