/*
 * Chooses the road from the first argument: none prints the syntax and returns 1, a leading "?"
 * prints the help and returns 2, a leading "#" goes interactive, and other text is the name of the
 * file to check. The check writes the error file first and then copies it to standard output
 * through the descriptor kept in the outcome, so the listing does not depend on opening the file
 * again by name.
 */
#include "savlint/program.h"

#include <cstdio>
#include <cstring>

#include "common/banner.h"
#include "dos/drives.h"
#include "dos/files.h"
#include "kit/kit.h"
#include "savlint/checker.h"
#include "savlint/interactive.h"

namespace slv {
namespace {

void print_usage() {
    std::fputs("\nSyntax: savlint filename[.slv]\n", stdout);
    std::fputs("        savlint ? for help\n", stdout);
}

void print_help() {
    std::fputs("\nSAVLINT (C) Vandrel 1992\n", stdout);
    std::fputs("\nSyntax: savlint [d:][path]filename[.slv]\n\n", stdout);
    std::printf(
        "This program checks the validity of a global save/load/verify\n"
        "file.  A maximum of %d errors are written to a file named\n"
        "%s in the current directory.  If the program is invoked\n"
        "from the DOS command line, the errors will also be displayed\n"
        "on the screen.\n\n",
        MAX_SLV_ERRORS, kErrorFile);
}

// Copies the error file, as written, to standard output as text.
void show_error_file(const dos::BinaryFile& file) {
    std::FILE* f = dos::fopen_descriptor(file.descriptor(), "rt");
    if (!f) return;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
    // Flushed so that the listing comes out ahead of the message check_file may send to stderr
    // next.
    std::fflush(stdout);
}

}  // namespace

int check_file(std::string_view name) {
    const ErrorFileOutcome outcome = write_error_file(name);
    if (outcome.result == ErrorFileResult::cannot_create) {
        std::fprintf(stderr, "Cannot create %s: %s\n", kErrorFile,
                     outcome.error ? std::strerror(outcome.error) : "unknown error");
        return 1;
    }
    show_error_file(outcome.file);
    // What could be written has been shown by now; the exit code still reports the failure.
    if (outcome.result == ErrorFileResult::incomplete) {
        std::fprintf(stderr, "\nError writing %s: the list of faulty records is incomplete\n", kErrorFile);
        return 1;
    }
    return 0;
}

int savlint_main(int argc, char** argv, std::string_view build_stamp) {
    kit::kit_start();                     // touches no terminal: the command line never draws
    dos::init_drives_from_environment();  // a wrong QPT_DRIVES ends the run here
    if (argc < 2) {
        print_usage();
        return 1;
    }
    std::string_view arg = argv[1];
    // The first character alone decides, so "?x" gets the help too. An empty argument passes both
    // tests by and goes on to check_file.
    if (!arg.empty() && arg[0] == '?') {
        print_help();
        return 2;
    }
    if (!arg.empty() && arg[0] == '#') return run_interactive();
    qpt::show_version_banner(qpt::kSavlintBanner, " SAVLINT ", build_stamp);
    return check_file(arg);
}

}  // namespace slv
