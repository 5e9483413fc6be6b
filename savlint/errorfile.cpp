/*
 * Lists the faulty records of a named file by line number in a newly created SLV_ERRS and ends the
 * list with a summary. SLV_ERRS is created before the input is opened, so an input that cannot be
 * opened is noted there and still counts as a written result. Records are checked until
 * check_slv_record returns -1 or MAX_SLV_ERRORS faulty ones have been listed.
 */
#include "savlint/errorfile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "dos/files.h"
#include "dos/nofollow.h"
#include "savlint/checker.h"

namespace slv {

ErrorFileOutcome write_error_file(std::string_view name) {
    ErrorFileOutcome outcome;
    // Cleared so that the code copied below on failure cannot be left over from an earlier call.
    errno = 0;
    std::string host;
    outcome.file = dos::create_no_follow(kErrorFile, host);
    std::FILE* errs = outcome.file ? dos::fopen_descriptor(outcome.file.descriptor(), "wt") : nullptr;
    if (!errs) {
        outcome.result = ErrorFileResult::cannot_create;
        outcome.error = errno;
        outcome.file = dos::BinaryFile();
        return outcome;
    }
    std::FILE* in = fopen_default_ext(name, "slv", "rt");
    if (!in) {
        std::fputs("Couldn't find that SLV file\n", errs);
    } else {
        int faulty = 0;
        slv_record record;
        slv_check_result result;
        while (faulty < MAX_SLV_ERRORS) {
            int r = check_slv_record(in, record, result);
            if (r == -1) break;
            if (!result.ok) {
                std::fprintf(errs, "Line %d contains errors\n", int(result.line_no));
                ++faulty;
            }
        }
        std::fclose(in);
        if (faulty == 0)
            std::fputs("No errors were detected\n", errs);
        else if (faulty == MAX_SLV_ERRORS)
            std::fputs("Check aborted: Too many errors found\n", errs);
        else
            std::fprintf(errs, "\n%d error%s found\n", faulty, faulty > 1 ? "s" : "");
    }
    // A list that could not be written whole must not pass for a result.
    bool written = !std::ferror(errs);
    // fclose writes out what is still buffered, so a full disk may show only here; ferror has to
    // come first, while the stream still exists.
    if (std::fclose(errs) != 0) written = false;
    outcome.result = written ? ErrorFileResult::written : ErrorFileResult::incomplete;
    return outcome;
}

}  // namespace slv
