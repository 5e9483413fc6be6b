// A drawing through the whole cross-reference run (scan, table build, both
// passes, the report and the listing) beside a sound partner drawing: the
// drawing never shrinks, a damaged one is left as it was, a sound one reads
// back sound, and a second run changes nothing.
#include <string>

#include "dos/drives.h"
#include "dos/files.h"
#include "fuzz/support.h"
#include "qlxxref/classline.h"
#include "qlxxref/dialog.h"
#include "qlxxref/drawing.h"
#include "qlxxref/listing.h"
#include "qlxxref/log.h"
#include "qlxxref/reftext.h"
#include "qlxxref/report.h"
#include "qlxxref/resolve.h"
#include "qlxxref/scan.h"
#include "qlxxref/shape.h"
#include "qlxxref/tablebuild.h"
#include "qlxxref/workdb.h"

#ifndef QPT_SOURCE_DIR
#error "QPT_SOURCE_DIR names the source tree (its examples hold the partner drawing)"
#endif

namespace {

const char* const kDrawing = "1020101A.DBF";

void reset_all() {
    qlx::reset_work_db();
    qlx::reset_scan_state();
    qlx::reset_reftext_state();
    qlx::reset_resolve_state();
    qlx::reset_shape_state();
    qlx::close_log();
}

// One run as the program makes it for module 1, 2, 1 with the listing.
int run_once() {
    reset_all();
    dos::init_drives("", qfuzz::workspace());
    int code = qfuzz::run_guarded([] {
        qlx::open_work_files();
        qlx::init_class_lines();
        qlx::init_store_indexes();
        qlx::ScopeChoice choice{qlx::SCOPE_MODULE, 1, 2, 1};
        qlx::ScopeNames names = qlx::scope_names(choice);
        if (!qlx::open_log(names.log_name)) qpt::end_program(1);
        qlx::build_list_dat(names.pattern, false);
        qlx::table_build();
        qlx::resolve_references(false);
        qlx::report_unresolved(false);
        qlx::print_cross_reference(names.listing_name);
        qlx::close_work_files();
        qlx::reset_shape_state();
        qlx::close_log();
        qlx::delete_work_files();
    });
    reset_all();
    return code;
}

bool sound(const std::string& name) {
    std::FILE* f = dos::fopen(name, "rb");
    if (!f) return false;
    bool ok = qlx::read_drawing(f, name);
    std::fclose(f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    static const std::string partner =
        qfuzz::read_file(std::string(QPT_SOURCE_DIR) + "/examples/qlxxref/L1/P02/1020102A.DBF");
    static const std::string mhd = qfuzz::read_file(std::string(QPT_SOURCE_DIR) + "/examples/qlxxref/L1/P02/10201.MHD");
    const std::string before(qfuzz::as_text(data, size));
    qfuzz::write_file("10201.MHD", mhd);
    qfuzz::write_file("1020102A.DBF", partner);
    qfuzz::write_file(kDrawing, before);
    dos::init_drives("", qfuzz::workspace());
    const bool was_sound = sound(kDrawing);

    int first = run_once();
    const std::string once = qfuzz::read_file(kDrawing);
    if (once.size() < before.size()) qfuzz::property_failed("the drawing shrank");
    if (!was_sound && once != before) qfuzz::property_failed("a damaged drawing was changed");
    if (was_sound && !sound(kDrawing)) qfuzz::property_failed("a sound drawing reads back damaged");

    int second = run_once();
    if (first == -1000 && second == -1000 && qfuzz::read_file(kDrawing) != once)
        qfuzz::property_failed("a second run changed the drawing");
    return 0;
}
