// Class lines and their expressions: a line is taken or ends the run with
// code 1; what is taken stays within the record's limits; evaluation is
// deterministic and an error always gives the value 0.
#include <string>

#include "fuzz/support.h"
#include "qlxxref/classline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    std::string_view text = qfuzz::as_text(data, size);

    qlx::ClassRecord record;
    int ended = qfuzz::run_guarded([&] { qlx::parse_class_line(text, record); });
    if (ended != -1000 && ended != 1) qfuzz::property_failed("a class line ended with a code other than 1");
    for (const auto& slot : record.slots) {
        if (slot.name.size() > qlx::MAX_SLOT_NAME) qfuzz::property_failed("slot name over its limit");
        if (slot.expr.size() > qlx::MAX_SLOT_EXPR) qfuzz::property_failed("slot expression over its limit");
    }

    // The whole input as one expression, at a few values of x.
    for (int x : {0, 1, 7, -1, 32767}) {
        int error1 = 0, error2 = 0;
        int16_t v1 = qlx::eval_with_x(text, x, &error1);
        int16_t v2 = qlx::eval_with_x(text, x, &error2);
        if (v1 != v2 || error1 != error2) qfuzz::property_failed("evaluation is not deterministic");
        if (error1 != qlx::EXPR_OK && v1 != 0) qfuzz::property_failed("an evaluator error gave a value");
    }
    return 0;
}
