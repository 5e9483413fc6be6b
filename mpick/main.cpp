/*
 * Runs mpick_main inside run_main, passing a stamp fixed when this source is compiled.
 */
#include "common/banner.h"
#include "common/program_exit.h"
#include "mpick/program.h"

int main(int argc, char** argv) {
    static constexpr qpt::BuildStamp kStamp = qpt::make_build_stamp(__DATE__, __TIME__);
    return qpt::run_main([&] { return mpick::mpick_main(argc, argv, kStamp.data()); });
}
