// The print queue's floor: spawns PAGEOUT and then PX for each of COUNT
// drawings with the argument vectors the queue gives them, waiting for each,
// with nothing else done. bench/plotq_bench.py times it beside plotq.
//   spawnloop PAGEOUT PX COUNT
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool run(const std::string& file, std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: spawnloop PAGEOUT PX COUNT\n");
        return 2;
    }
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%05d", i);
        std::string record = std::string("C:\\WORK\\") + name + ".DBF";
        record.resize(30, ' ');
        if (!run(argv[1], {"PAGEOUT", record, "c:\\QPT\\std.150"}) ||
            !run(argv[2], {"PX", std::string(name) + ".PLT", "c:\\QPT\\std.150"}))
            return 1;
    }
    return 0;
}
