// The record field builder: reads text records field by field and converts
// each field to a typed value held to limits.
//
// A caller describes a record by a list of field definition strings
// ("v, short, yes, 0, 250, "); init_field_structs turns the list into a record
// definition, get_input_rec reads one record text from a file, and get_fields
// splits and converts it against the definition.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fb {

// Stated limits.
constexpr int FB_MAXCOL = 1000;  // longest field text collected
constexpr int FB_MAXFLDS = 500;  // fields in all definitions together

// Field types (the type code held in each field).
constexpr int16_t FB_LONG = 1;
constexpr int16_t FB_SHORT = 2;
constexpr int16_t FB_CHAR = 3;
constexpr int16_t FB_DOUBLE = 4;
constexpr int16_t FB_FLOAT = 5;
constexpr int16_t FB_ASCII = 6;
constexpr int16_t FB_ANYTEXT = 7;  // any text, neither converted nor stored

// Field flags.
constexpr uint32_t FB_REQ = 0x01;
constexpr uint32_t FB_LOLIM = 0x02;
constexpr uint32_t FB_HILIM = 0x04;  // for ASCII: maximum length given
constexpr uint32_t FB_DFLT = 0x08;
constexpr uint32_t FB_VAR = 0x10;
constexpr uint32_t FB_FIX = 0x20;
constexpr uint32_t FB_VALID = 0x40;
constexpr uint32_t FB_PRESENT = 0x80;

// Error codes (rows of fb_error_table).
enum : int16_t {
    FB_NOERR,
    FB_NOMEM,
    FB_MOREFLDS,
    FB_FIXEND,
    FB_FLDLONG,
    FB_REQUIRED,
    FB_BADLONG,
    FB_BADSHORT,
    FB_BADCHAR,
    FB_BADFLOAT,
    FB_BADDOUBLE,
    FB_STRLONG,
    FB_LIMIT,
    FB_TOOMANY,
    FB_BADFMT,
    FB_BADTYPE,
    FB_BADREQ,
    FB_LIMCONF,
    FB_ZEROLEN,
    FB_DFLTREQ,
    FB_EOFREC,
    FB_NOCOMMA,
    FB_RECLONG,
    FB_LESSFLDS,
    FB_AFTERSTR,
    FB_NLINSTR,
    FB_TABFIX,
    FB_READERR,
    FB_ERROR_COUNT
};

// A number of the field's own type; the type code says which member counts.
struct FbNumber {
    int32_t l = 0;
    int16_t s = 0;
    uint8_t c = 0;
    double d = 0;
    float f = 0;
};

struct fb_field;
using FbValidate = int (*)(fb_field&);

struct fb_field {
    int16_t start_col = 0;  // 1-based, fixed format only
    int16_t length = 0;     // fixed format only
    uint32_t flags = 0;
    int16_t type = 0;
    FbNumber low, high, dflt, value;  // types 1 to 5
    std::string dflt_text;            // ASCII default
    int16_t max_len = 0;              // ASCII maximum length
    std::string text;                 // ASCII value
    FbValidate validate = nullptr;
};

// A record definition: its fields in record order. Its size is its field
// count; the fields belong to the builder's pool.
using fb_record_def = std::vector<fb_field*>;

// The builder's state, one set for the whole program.
struct FbState {
    int16_t fb_print_errors = 1;
    int16_t fb_last_error = FB_NOERR;
    void (*fb_cleanup)() = nullptr;
    int32_t fb_line_no = 0;  // 32-bit, so long files keep true line numbers
    int32_t fb_record_no = 0;
    int16_t fb_field_no = 0;
    const char* fb_cur_text = nullptr;
    // Record reading and field splitting take their shortcuts for plain
    // text; off, every text takes the general road (tests compare the two).
    bool fast_paths = true;
    bool meta_built = false;
    std::vector<std::unique_ptr<fb_field>> field_pool;
    std::vector<std::unique_ptr<fb_field>> meta_fields;
    fb_record_def meta_definition;
};

// The builder's state, constant-initialised at namespace scope, so reaching
// it costs no start-up or guard check; fb_state() is the one way to it.
extern constinit FbState fb_the_state;
inline FbState& fb_state() { return fb_the_state; }
void fb_reset_state();  // a fresh builder, for tests

// --- The builder's interface ----------------------------------------------

// Builds a record definition from a list of definition strings ended by a
// null entry. 1 when built; 0 after a reported error (report 0: the program
// ends instead).
int init_field_structs(const char* const* strings, fb_record_def& def, int& count, int report);

// Reports an error: 1 for code 0, else 0; with report 0 the program ends with
// exit code 1 after fb_cleanup.
int fb_error(int code, const char* routine, const fb_field* field, int report);

// Reads one record into buffer (room for maxlen characters and a
// terminator). 1 read, -1 the file ended before any record text, 0 error.
int get_input_rec(char* buffer, int maxlen, const fb_record_def& def, std::FILE* file, int report);

// Collects, converts and checks the first n fields of a record text.
int get_fields(const char* text, const fb_record_def& def, int n, int report);
// Copies a field's value to a destination by type (ASCII: a blank-filled
// slot of the field's maximum length, no terminator).
void put_field(void* dest, const fb_field& field);

}  // namespace fb
