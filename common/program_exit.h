// Ending the program from deep inside a phase: the one exception that crosses
// module boundaries, caught at main, which returns its code.
#pragma once

namespace qpt {

struct ProgramExit {
    int code;
};

[[noreturn]] inline void end_program(int code) { throw ProgramExit{code}; }

}  // namespace qpt
