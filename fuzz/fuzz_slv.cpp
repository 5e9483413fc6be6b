// The .slv reader and checker as savlint runs them: the builder's shortcuts
// for plain text and its general road must write the same SLV_ERRS and give
// the same exit code.
#include <string>

#include "fuzz/support.h"
#include "savlint/checker.h"
#include "savlint/program.h"

namespace {

struct Outcome {
    int code;
    std::string errors;
};

Outcome check(bool fast) {
    slv::reset_checker_state();
    fb::fb_state().fast_paths = fast;
    qfuzz::remove_file("SLV_ERRS");
    Outcome out{0, {}};
    int ended = qfuzz::run_guarded([&] { out.code = slv::check_file("IN.SLV"); });
    if (ended != -1000) out.code = 1000 + ended;
    out.errors = qfuzz::read_file("SLV_ERRS");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    qfuzz::write_file("IN.SLV", qfuzz::as_text(data, size));
    Outcome fast = check(true);
    Outcome general = check(false);
    if (fast.code != general.code) qfuzz::property_failed("exit codes of the two roads differ");
    if (fast.errors != general.errors) qfuzz::property_failed("SLV_ERRS of the two roads differ");
    return 0;
}
