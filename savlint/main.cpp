/*
 * Builds the date and time stamp at compile time and runs the checker inside qpt::run_main.
 */
#include "common/banner.h"
#include "common/program_exit.h"
#include "savlint/program.h"

int main(int argc, char** argv) {
    static constexpr qpt::BuildStamp kStamp = qpt::make_build_stamp(__DATE__, __TIME__);
    return qpt::run_main([&] { return slv::savlint_main(argc, argv, kStamp.data()); });
}
