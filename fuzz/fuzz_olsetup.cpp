// OL-SETUP.CFG: any file loads or is refused, and loading the same file
// twice from a fresh start gives the same attribute bytes and sound flag.
#include <array>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/colors.h"
#include "screenlib/state.h"

namespace {

struct Loaded {
    int result;
    int sound;
    std::array<int, 10> bytes;
    bool operator==(const Loaded&) const = default;
};

Loaded load() {
    kit::kit_test_start("");
    scr::reset_library();
    Loaded out{};
    out.result = scr::load_colors("OL-SETUP.CFG", "Z:\\");
    out.sound = scr::sound_enabled();
    for (int code = 42; code <= 51; ++code) out.bytes[static_cast<size_t>(code - 42)] = kit::kit_attribute_byte(code);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    dos::init_drives("", qfuzz::workspace());
    qfuzz::write_file("OL-SETUP.CFG", qfuzz::as_text(data, size));
    Loaded first = load();
    Loaded second = load();
    if (!(first == second)) qfuzz::property_failed("two loads of one file differ");
    if (first.result != 0 && first.result != 7) qfuzz::property_failed("unexpected result");
    for (int b : first.bytes)
        if (b < 0 || b > 255) qfuzz::property_failed("attribute byte out of range");
    return 0;
}
