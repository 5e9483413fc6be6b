// SHAPE.LBR: input bytes 0 and 1 pick the block's class and its shape name
// (one of the shipped names or the first entry's), the rest is the library. After a
// shape is taken, every body word the block's references use lies in the
// loaded body; a failure clears the shape.
#include <sys/stat.h>

#include <string>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "qlxxref/classline.h"
#include "qlxxref/shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    if (size < 2) return 0;
    static bool made = false;
    const std::string c = qfuzz::workspace() + "/c";
    if (!made) {
        mkdir(c.c_str(), 0755);
        mkdir((c + "/QPT").c_str(), 0755);
        made = true;
    }
    std::string_view lib = qfuzz::as_text(data + 2, size - 2);
    qfuzz::write_file(c + "/QPT/SHAPE.LBR", lib);
    qfuzz::remove_file("direct.dat");
    dos::init_drives("C=" + c, qfuzz::workspace());
    qlx::init_class_lines();
    qlx::reset_shape_state();

    static const char* const names[] = {"XOUT    ", "XIN     ", "AVG     ", "SUM3    ", "CALC    "};
    std::string name = names[data[1] % 5];
    if (data[1] >= 128 && lib.size() >= 528) name = std::string(lib.substr(528, 8));  // the first entry's
    int16_t block[40] = {};
    block[0] = (data[0] & 1) ? 7 : 8;
    block[1] = 40;
    for (int i = 0; i < 8; ++i)
        reinterpret_cast<unsigned char*>(&block[7])[i] = static_cast<unsigned char>(name[static_cast<size_t>(i)]);

    int16_t number = 0, count = 0;
    char direction = 0;
    int result = -1000;
    qfuzz::run_guarded([&] { result = qlx::get_fnct_cde(block, number, direction, count); });
    if (result == qlx::SHAPE_OK) {
        if (direction != 'O' && direction != 'I') qfuzz::property_failed("no direction");
        if (count < 1) qfuzz::property_failed("no reference counted");
        const qlx::ClassRecord* cls = qlx::current_class_record();
        if (!cls) qfuzz::property_failed("no class record");
        for (int r = 1; r <= count; ++r) {
            int k = qlx::eval_slot(*cls, qlx::SLOT_XREF_LOC, r);
            if (!qlx::shape_body_has(k, 4)) qfuzz::property_failed("a reference's words lie outside the body");
        }
    }
    qlx::reset_shape_state();
    return 0;
}
