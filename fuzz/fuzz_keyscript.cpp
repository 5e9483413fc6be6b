// The headless key script: parsed or refused with a message, never more
// keys than the script has bytes (a quoted text gives one key a character).
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "kit/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string script(qfuzz::as_text(data, size));
    for (int code_page : {437, 865}) {
        std::vector<int> keys;
        std::string error;
        bool ok = kit::parse_key_script(script, code_page, keys, error);
        if (!ok && error.empty()) qfuzz::property_failed("a refused script gave no message");
        if (ok && keys.size() > script.size()) qfuzz::property_failed("more keys than bytes");
    }
    return 0;
}
