// The data of save/load/verify records that the checker and the plain-record
// acceptor share: the parsed record, the record definitions for the record
// kinds D, L, S and V, the module model names and option keywords and their
// lookups. The tables and lookups are defined with the checker
// (checker.cpp); the acceptor, which the checker calls, reads them through
// this header alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "savlint/fieldbuilder/fbldr.h"

namespace slv {

constexpr int SLV_MAX_RECORD = 80;  // characters of one record text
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

struct RecordDefinition {
    fb::fb_record_def def;
    int count = 0;
};

int is_known_model(std::string_view name);
int option_keyword_value(std::string_view keyword, char letter);
int subset_model_index(std::string_view name);

}  // namespace slv
