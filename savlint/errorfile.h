// The checker's error file SLV_ERRS: one line a faulty record of the checked
// file and a summary, written the same way for the command-line road and the
// interactive one.
#pragma once

#include <string_view>

#include "dos/binfile.h"

namespace slv {

inline constexpr const char* kErrorFile = "SLV_ERRS";

enum class ErrorFileResult {
    written,        // the whole list and its summary
    cannot_create,  // nothing was checked
    incomplete      // a write failed: what stands is not the whole list
};
struct ErrorFileOutcome {
    ErrorFileResult result = ErrorFileResult::written;
    int error = 0;  // errno when SLV_ERRS cannot be created
    // SLV_ERRS as created, still open: the list is shown from it, never
    // reopened by a name that may have been swapped for something else.
    dos::BinaryFile file;
};

// Checks the named file (".slv" added when its last part has no extension)
// into SLV_ERRS in the current directory: one line a faulty record, at most
// MAX_SLV_ERRORS, and the summary. Both roads write it through here.
ErrorFileOutcome write_error_file(std::string_view name);

}  // namespace slv
