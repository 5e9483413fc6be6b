#include "common/wait_seconds.h"

#include <cerrno>
#include <ctime>

namespace qpt {

void wait_seconds(int16_t seconds) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return;
    const int64_t end = static_cast<int64_t>(now.tv_sec) + seconds;
    for (;;) {
        if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return;
        if (static_cast<int64_t>(now.tv_sec) >= end) return;
        // Sleep to the start of the end second.
        timespec rest{};
        rest.tv_sec = static_cast<time_t>(end - now.tv_sec - 1);
        rest.tv_nsec = 1000000000L - now.tv_nsec;
        if (rest.tv_nsec >= 1000000000L) {
            rest.tv_nsec -= 1000000000L;
            ++rest.tv_sec;
        }
        ::nanosleep(&rest, nullptr);  // interrupted: the loop measures again
    }
}

}  // namespace qpt
