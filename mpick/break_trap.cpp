#include "mpick/break_trap.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "common/signals.h"
#include "common/terminal_restore.h"
#include "dos/files.h"

namespace mpick {
namespace {

constexpr char kControlC[] = "Control-C encountered - program aborted\n";

}  // namespace

BreakTrap& break_trap() {
    static BreakTrap trap;
    return trap;
}

int set_break_trap(const std::string& start_dir) {
    BreakTrap& trap = break_trap();
    std::string host = dos::host_path(start_dir);
    if (host.empty() || host.size() > BreakTrap::kHostMax) return 1;
    // Block the signal while the handler fills the copy, so a Ctrl-C in
    // between cannot see half a path.
    qpt::SignalsBlocked blocked({SIGINT});
    std::memcpy(trap.start_host, host.c_str(), host.size() + 1);
    int result = qpt::install_handler(SIGINT, on_control_c) == 0 ? 0 : 1;
    trap.installed = result == 0;
    return result;
}

void on_control_c(int) {
    const BreakTrap& trap = break_trap();
    if (trap.start_host[0]) (void)qpt::change_dir_now(trap.start_host);
    qpt::restore_terminal_now();
    qpt::write_now(STDOUT_FILENO, kControlC, sizeof kControlC - 1);
    qpt::exit_now(255);
}

}  // namespace mpick
