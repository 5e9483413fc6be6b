// Ending the program from deep inside a phase: the one exception that crosses
// module boundaries, caught at main, which returns its code.
#pragma once

#include <cstdio>

namespace qpt {

struct ProgramExit {
    int code;
};

[[noreturn]] inline void end_program(int code) { throw ProgramExit{code}; }

// The one catch of a main: the body's result, or the code of the
// ProgramExit that ended it (whatever the body owns is given back by RAII on
// the way out), with every output stream flushed.
template <class Body>
int run_main(Body&& body) {
    try {
        return body();
    } catch (const ProgramExit& e) {
        std::fflush(nullptr);
        return e.code;
    }
}

}  // namespace qpt
