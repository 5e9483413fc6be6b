// The checker program: its command line, the record loop and the error file.
#pragma once

#include <string_view>

#include "dos/binfile.h"

namespace slv {

// The whole program; returns the exit code. A qpt::ProgramExit passes out
// (main catches it).
int savlint_main(int argc, char** argv, std::string_view build_stamp);

inline constexpr const char* kErrorFile = "SLV_ERRS";

enum class ErrorFileResult {
    written,         // the whole list and its summary
    cannot_create,   // nothing was checked
    incomplete       // a write failed: what stands is not the whole list
};
struct ErrorFileOutcome {
    ErrorFileResult result = ErrorFileResult::written;
    int error = 0;   // errno when SLV_ERRS cannot be created
    // SLV_ERRS as created, still open: the list is shown from it, never
    // reopened by a name that may have been swapped for something else.
    dos::BinaryFile file;
};

// Checks the named file (".slv" added when its last part has no extension)
// into SLV_ERRS in the current directory: one line a faulty record, at most
// MAX_SLV_ERRORS, and the summary. Both roads write it through here.
ErrorFileOutcome write_error_file(std::string_view name);

// The command-line road after the banner: writes SLV_ERRS and shows it on
// standard output. Returns the exit code.
int check_file(std::string_view name);

}  // namespace slv
