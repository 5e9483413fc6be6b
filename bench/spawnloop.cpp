// The print queue's floor: spawns PAGEOUT and then PX for each of COUNT
// drawings with the argument vectors the queue gives them, waiting for each,
// with nothing else done. bench/plotq_bench.py times it beside plotq.
//   spawnloop PAGEOUT PX COUNT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/exec.h"

namespace {

// As the queue starts its programs: an argument vector, only the standard
// streams, the signals at their defaults.
bool run(const std::string& file, const std::vector<std::string>& argv) {
    dos::ExecOptions options;
    options.only_standard_streams = true;
    return dos::run_program_file(file, argv, options) == 0;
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
