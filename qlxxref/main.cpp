// QLXXREF: cross-references the drawings of one module, PCU or loop.
//
// Phases: the scope dialogue, the drawing scan, the table build, the two
// resolution passes, the report of unresolved and duplicate references and,
// on request, the text listing. Work files and the log stay in the start
// directory; the drawing scan may move the current directory once.

#include <cstdio>
#include <cstring>
#include <string>

#include "common/banner.h"
#include "common/program_exit.h"
#include "dos/drives.h"
#include "dos/files.h"
#include "dos/nofollow.h"
#include "qlxxref/classline.h"
#include "qlxxref/console.h"
#include "qlxxref/dialog.h"
#include "qlxxref/listing.h"
#include "qlxxref/log.h"
#include "qlxxref/report.h"
#include "qlxxref/resolve.h"
#include "qlxxref/scan.h"
#include "qlxxref/shape.h"
#include "qlxxref/tablebuild.h"
#include "qlxxref/workdb.h"

namespace {

// End of input at any prompt of the dialogue ends the run.
[[noreturn]] void end_of_input() {
    qlx::screen_message("Unexpected end of input\n");
    qlx::fatal_exit(1);
}

int run(int argc, char** argv) {
    // Console lines leave in large writes when no terminal shows them as
    // they come; a terminal keeps its line buffering.
    static char console_buffer[64 * 1024];
    if (!dos::stdout_is_terminal()) std::setvbuf(stdout, console_buffer, _IOFBF, sizeof console_buffer);
    dos::init_drives_from_environment();  // a wrong QPT_DRIVES ends the run here
    static constexpr qpt::BuildStamp kStamp = qpt::make_build_stamp(__DATE__, __TIME__);
    qpt::show_version_banner(qpt::kQlxxrefBanner, "QLXXREF ", kStamp.data());

    bool verbose = argc > 1 && std::strcmp(argv[1], "verbose") == 0;
    bool keep_work_files = argc > 2 && std::strcmp(argv[2], "no_del") == 0;

    qlx::open_work_files();
    qlx::init_class_lines();
    qlx::init_store_indexes();

    qlx::ScopeChoice choice;
    if (!qlx::ask_scope(choice)) end_of_input();
    qlx::ScopeNames names = qlx::scope_names(choice);
    if (!qlx::open_log(names.log_name)) {
        qlx::screen_message("Unable to open %s\n", names.log_name.c_str());
        qlx::fatal_exit(1);
    }
    bool listing = false;
    if (!qlx::ask_listing(listing)) end_of_input();
    // A link or anything but a file planted where the listing goes is
    // refused now, before a drawing is touched.
    if (listing && !dos::place_takes_new_file(names.listing_name)) {
        qlx::screen_message("Unable to open %s\n", names.listing_name.c_str());
        qlx::fatal_exit(1);
    }

    bool ok = true;  // every output written whole
    qlx::clear_screen();
    qlx::print_at(1, 1, "Please wait while I scan directories for files\n");
    qlx::build_list_dat(names.pattern, verbose);

    qlx::clear_screen();
    qlx::print_at(1, 1, "Starting table build phase\n");
    qlx::table_build();

    qlx::clear_screen();
    qlx::print_at(1, 1, "Beginning resolution phase\n");
    qlx::resolve_references(verbose);

    qlx::clear_screen();
    qlx::print_at(1, 1, "Beginning unresolved reference report\n");
    qlx::report_unresolved(choice.selection == qlx::SCOPE_LOOP);

    if (listing) {
        qlx::clear_screen();
        qlx::print_at(1, 1, "Printing text cross_reference\n");
        if (!qlx::print_cross_reference(names.listing_name)) ok = false;
    }

    // The work files first: their held-back writes go out now, and a
    // failure among them must still reach the log.
    qlx::close_work_files();
    qlx::reset_shape_state();
    if (!qlx::close_log()) ok = false;
    // Where they were made: the scan may have moved the current directory.
    if (!keep_work_files) qlx::delete_work_files();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const qpt::ProgramExit& e) {
        return e.code;
    }
}
