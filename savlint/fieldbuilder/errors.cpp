// The builder's error table and its framed error report on standard output.
#include <cstdio>
#include <string>

#include "common/program_exit.h"
#include "savlint/fieldbuilder/internal.h"

namespace fb {
namespace {

enum { CLASS_OTHER = 0, CLASS_CODING = 1, CLASS_INPUT = 2 };

// One row for each error code: the message, whether the position is shown, the class that picks
// the opening words, and an optional printer for messages that need a number, limits or a list.
// Without a printer the message is printed as it stands, followed by "!".
struct ErrorRow {
    const char* message;
    bool show_position;
    int error_class;
    void (*printer)(const char*, const fb_field*);
};

// Indexed directly by error code, so the rows must keep the order of the enum in fbldr.h. A row
// left out would shift the later messages and leave a null message at the end, with no complaint
// from the compiler.
const ErrorRow fb_error_table[FB_ERROR_COUNT] = {
    {"No Error", false, CLASS_OTHER, nullptr},
    {"Memory allocation error", false, CLASS_OTHER, nullptr},
    {"Record definition contains more fields than the input record", true, CLASS_INPUT, nullptr},
    {"End of fixed format field exceeds input record length", true, CLASS_INPUT, nullptr},
    {"Field collected longer than %d characters", true, CLASS_INPUT, print_maxcol},
    {"Entry required in field", true, CLASS_INPUT, nullptr},
    {"Invalid long numeric entry", true, CLASS_INPUT, nullptr},
    {"Invalid short numeric entry", true, CLASS_INPUT, nullptr},
    {"Invalid char numeric entry", true, CLASS_INPUT, nullptr},
    {"Invalid float numeric entry", true, CLASS_INPUT, nullptr},
    {"Invalid double numeric entry", true, CLASS_INPUT, nullptr},
    {"String longer than the specified maximum length of %d characters", true, CLASS_INPUT, print_max_length},
    {"Limit violation:", true, CLASS_INPUT, print_limits},
    {"Too many fields for a single builder - only %d allowed", false, CLASS_CODING, print_maxflds},
    {"Invalid format: must be V (variable) or F (fixed)", true, CLASS_CODING, nullptr},
    {"Invalid data type: must be one of", true, CLASS_CODING, print_type_list},
    {"Invalid value for required field: must be \"Y\" or \"N\"", true, CLASS_CODING, nullptr},
    {"Low limit and high limit conflict:", true, CLASS_CODING, print_limits},
    {"String maximum length must be greater than zero", true, CLASS_CODING, nullptr},
    {"Default value not allowed when entry required", true, CLASS_CODING, nullptr},
    {"EOF reached before reading entire record", true, CLASS_INPUT, nullptr},
    {"Line in multiple line variable record not comma terminated", true, CLASS_INPUT, nullptr},
    {"Record longer than maximum length allowed", true, CLASS_INPUT, nullptr},
    {"Record definition contains less fields than the input record", true, CLASS_INPUT, nullptr},
    {"Unexpected character after end of string", true, CLASS_INPUT, nullptr},
    {"Newline before ending quote of string", true, CLASS_INPUT, nullptr},
    {"Tab detected in fixed format input - Not Allowed", true, CLASS_INPUT, nullptr},
    {"File error occured reading input file", true, CLASS_INPUT, nullptr},
};

const char* const kTypeKeywords[] = {"LONG", "SHORT", "CHAR", "DOUBLE", "FLOAT", "ASCII"};

// The message with its one "%d" replaced by the number.
std::string with_number(const char* message, long n) {
    std::string text(message);
    size_t at = text.find("%d");
    // A message without "%d" comes back unchanged.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

void print_frame() {
    std::string stars(76, '*');
    // The middle line is as wide as the stars: 35 blanks, the five letters of ERROR and 36 blanks
    // make 76.
    std::printf("%s\n%35sERROR%36s\n%s\n", stars.c_str(), "", "", stars.c_str());
}

// The cleanup hook runs first, while the program is still whole; the flush then puts the report
// out before the program ends with exit code 1.
[[noreturn]] void end_after_cleanup() {
    if (fb_state().fb_cleanup) fb_state().fb_cleanup();
    std::fflush(stdout);
    qpt::end_program(1);
}

}  // namespace

constinit FbState fb_the_state;

// Destroys the pool along with the rest, so definitions built earlier hold dangling pointers
// afterwards. The next init_field_structs builds the meta fields again.
void fb_reset_state() { fb_state() = FbState{}; }

// Shows only the limits whose flags are set. A SHORT field from 0 to 250 gives "Low limit = 0
// High limit = 250"; an ASCII field gives an empty string, since its FB_HILIM stands for a length.
std::string format_limits(const fb_field& f) {
    char buf[128];
    std::string out;
    auto add = [&](const char* lo_fmt, const char* hi_fmt, auto lo, auto hi) {
        if (f.flags & FB_LOLIM) {
            std::snprintf(buf, sizeof buf, lo_fmt, lo);
            out += buf;
        }
        if (f.flags & FB_HILIM) {
            std::snprintf(buf, sizeof buf, hi_fmt, hi);
            out += buf;
        }
    };
    switch (f.type) {
    // The casts make each argument match its format: int32_t need not be long, which "%ld"
    // requires.
    case FB_LONG: add("Low limit = %ld", "  High limit = %ld", long(f.low.l), long(f.high.l)); break;
    case FB_SHORT: add("Low limit = %d", "  High limit = %d", int(f.low.s), int(f.high.s)); break;
    case FB_CHAR: add("Low limit = %d", "  High limit = %d", unsigned(f.low.c), unsigned(f.high.c)); break;
    case FB_DOUBLE: add("Low limit = %lg", "  High limit = %lg", f.low.d, f.high.d); break;
    case FB_FLOAT: add("Low limit = %g", "  High limit = %g", double(f.low.f), double(f.high.f)); break;
    default: break;
    }
    return out;
}

void print_limits(const char* message, const fb_field* field) {
    std::printf("%s ", message);
    if (field) std::printf("%s!\n", format_limits(*field).c_str());
}

void print_type_list(const char* message, const fb_field*) {
    std::printf("%s", message);
    for (const char* kw : kTypeKeywords) std::printf(" %s", kw);
    std::printf("!\n");
}

// The field must be the one whose length was exceeded. When "MAYBE" is given as the required part
// of a definition string, that is the meta field, and the message says 3 characters.
void print_max_length(const char* message, const fb_field* field) {
    std::printf("%s!\n", with_number(message, field ? field->max_len : 0).c_str());
}

void print_maxcol(const char* message, const fb_field*) {
    std::printf("%s!\nSee FB_MAXCOL in FBLDR.H\n", with_number(message, FB_MAXCOL).c_str());
}

void print_maxflds(const char* message, const fb_field*) {
    std::printf("%s!\nSee FB_MAXFLDS in FBLDR.H\n", with_number(message, FB_MAXFLDS).c_str());
}

// Returns 0 for a real error, so callers can write "return fb_error(...)" and pass the failure on.
// The error is kept in fb_last_error even when printing is off.
int fb_error(int code, const char* routine, const fb_field* field, int report) {
    FbState& st = fb_state();
    // A code outside the table is handled as no error, which keeps the table lookup below within
    // bounds.
    if (code < 0 || code >= FB_ERROR_COUNT) code = FB_NOERR;
    // Code 0 does not clear the last error, so fb_last_error goes on naming the latest failure.
    if (code != FB_NOERR) st.fb_last_error = static_cast<int16_t>(code);
    if (!st.fb_print_errors) {
        if (!report) end_after_cleanup();
        return code == FB_NOERR ? 1 : 0;
    }
    // Code 0 works as a plain position report, without frame or message. Counters that are zero
    // are left out.
    if (code == FB_NOERR) {
        if (st.fb_line_no) std::printf("Input file line # %d\n", int(st.fb_line_no));
        if (st.fb_record_no && st.fb_field_no)
            std::printf("Record # %d, field # %d\n", int(st.fb_record_no), int(st.fb_field_no));
        else if (st.fb_record_no)
            std::printf("Record # %d\n", int(st.fb_record_no));
        else if (st.fb_field_no)
            std::printf("Field # %d\n", int(st.fb_field_no));
        if (st.fb_cur_text) std::printf("\n%s\n", st.fb_cur_text);
        return 1;
    }
    const ErrorRow& row = fb_error_table[code];
    std::printf("\n\n");
    print_frame();
    std::printf("\n\n");
    const char* class_text = row.error_class == CLASS_CODING  ? "Program coding error detected"
                             : row.error_class == CLASS_INPUT ? "Input file error detected"
                                                              : "Error detected";
    std::printf("%s", class_text);
    if (routine) std::printf(" in routine %s", routine);
    std::printf("!!!\n\n");
    if (row.printer)
        row.printer(row.message, field);
    else
        std::printf("%s!\n", row.message);
    std::printf("\n");
    // A field number without a record number means that a definition string was being read,
    // because init_field_structs zeroes the record number while it sets the part number.
    if (row.show_position) {
        if (st.fb_line_no) std::printf("Input file line # %d\n", int(st.fb_line_no));
        if (st.fb_record_no && st.fb_field_no)
            std::printf("Input file record # %d, field # %d\n", int(st.fb_record_no), int(st.fb_field_no));
        else if (st.fb_record_no)
            std::printf("Input file record # %d\n", int(st.fb_record_no));
        else if (st.fb_field_no)
            std::printf("Field definition string field # %d\n", int(st.fb_field_no));
        // The text is borrowed, not copied, so whoever sets fb_cur_text must null it before the
        // string goes away, as init_field_structs does.
        if (st.fb_cur_text) std::printf("\n%s\n", st.fb_cur_text);
    }
    std::printf("\n\n");
    print_frame();
    std::printf("\n\n");
    // With report 0 the call does not return, so the caller's code after it is reached only when
    // report is nonzero.
    if (!report) end_after_cleanup();
    return 0;
}

// Mode 2 ends the program with exit code 1, without running fb_cleanup as fb_error does; any other
// mode returns to the caller.
void fb_message(const char* text, int mode) {
    std::printf("%s\n", text);
    std::fflush(stdout);
    if (mode == 2) qpt::end_program(1);
}

}  // namespace fb
