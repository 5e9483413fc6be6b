// The save/load/verify record checker: builds the record definitions for the
// record kinds D, L, S and V and judges records against them, the model
// names and the option keywords (the records' data is records.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "savlint/acceptor.h"
#include "savlint/records.h"

namespace slv {

constexpr int MAX_SLV_ERRORS = 100;  // faulty records reported before the check stops

struct slv_check_result {
    int32_t line_no = 0;
    int16_t ok = 0;
};

struct CheckerState {
    bool built = false;
    RecordDefinition slv_rec_defs[3];  // L/S, V, D
    char record[SLV_MAX_RECORD + 1] = {};
    PlainRules plain;   // the acceptor's rules, read from the definitions when they are built
    long accepted = 0;  // records the plain-record acceptor took (for tests and measurements)
};

CheckerState& checker_state();
void reset_checker_state();  // also a fresh builder

// 0 a record was read and judged, -1 end of file, -2 no record could be read.
int check_slv_record(std::FILE* file, slv_record& record, slv_check_result& result);
// 1 valid, 0 faulty.
int parse_slv_record(slv_record& record, const char* text);
// 0, or -2 when a definition cannot be built.
int build_slv_definitions();

// Opens a file, adding ".<extension>" when the name's last part has none.
// A name with a drive letter or a backslash is a DOS name; any other is the
// user's host path.
std::FILE* fopen_default_ext(std::string_view name, std::string_view extension, const char* mode);

std::string trim_copy(std::string_view source);

}  // namespace slv
