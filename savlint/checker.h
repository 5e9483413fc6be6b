// The save/load/verify record checker: record definitions for the record
// kinds D, L, S and V, module model names and option keywords.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "savlint/acceptor.h"
#include "savlint/fieldbuilder/fbldr.h"

namespace slv {

constexpr int MAX_SLV_ERRORS = 100;   // faulty records reported before the check stops
constexpr int SLV_MAX_RECORD = 80;    // characters of one record text
constexpr int SLV_DEF_SLOTS = 19;
constexpr int SLV_MODEL_COUNT = 35;
constexpr int SLV_SUBSET_COUNT = 5;

extern const char* const slv_def_strings[SLV_DEF_SLOTS];
extern const char* const module_model_table[SLV_MODEL_COUNT + 1];
extern const char* const subset_model_table[SLV_SUBSET_COUNT];

struct OptionRow {
    const char* keyword;
    uint16_t value;
};
extern const OptionRow save_option_table[3];
extern const OptionRow load_option_table[4];

struct slv_record {
    char letter = 0;
    int16_t numbers[3] = {0, 0, 0};
    uint16_t option = 0;
    int16_t subset = -1;
    char model[7] = {};
    char name_first = 0;
};

struct slv_check_result {
    int32_t line_no = 0;
    int16_t ok = 0;
};

struct RecordDefinition {
    fb::fb_record_def def;
    int count = 0;
};

struct CheckerState {
    bool built = false;
    RecordDefinition slv_rec_defs[3];   // L/S, V, D
    char record[SLV_MAX_RECORD + 1] = {};
    PlainRules plain;    // the acceptor's rules, read from the definitions when they are built
    long accepted = 0;   // records the plain-record acceptor took (for tests and measurements)
};

CheckerState& checker_state();
void reset_checker_state();   // also a fresh builder

// 0 a record was read and judged, -1 end of file, -2 no record could be read.
int check_slv_record(std::FILE* file, slv_record& record, slv_check_result& result);
// 1 valid, 0 faulty.
int parse_slv_record(slv_record& record, const char* text);
// 0, or -2 when a definition cannot be built.
int build_slv_definitions();

int is_known_model(std::string_view name);
int option_keyword_value(std::string_view keyword, char letter);
int subset_model_index(std::string_view name);

// Opens a file, adding ".<extension>" when the name's last part has none.
// A name with a drive letter or a backslash is a DOS name; any other is the
// user's host path.
std::FILE* fopen_default_ext(std::string_view name, std::string_view extension, const char* mode);

std::string trim_copy(std::string_view source);

}  // namespace slv
