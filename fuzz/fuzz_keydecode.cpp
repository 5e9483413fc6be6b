// The terminal key decoder: every step that makes a key or skips takes 1 to
// n bytes, so decoding any byte string ends; with no more bytes to come it
// never asks for more.
#include <string>

#include "fuzz/support.h"
#include "kit/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (auto dialect : {kit::KeyDialect::standard, kit::KeyDialect::rxvt}) {
        for (int code_page : {437, 865}) {
            for (bool more : {false, true}) {
                std::string bytes(qfuzz::as_text(data, size));
                while (!bytes.empty()) {
                    kit::Decoded d = kit::decode_key(bytes, more, code_page, dialect);
                    if (d.status == kit::Decoded::NEED_MORE) {
                        if (!more) qfuzz::property_failed("asked for more bytes when none can come");
                        break;
                    }
                    if (d.used < 1 || d.used > bytes.size()) qfuzz::property_failed("a step took no bytes or too many");
                    bytes.erase(0, d.used);
                }
            }
        }
    }
    return 0;
}
