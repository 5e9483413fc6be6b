// The scope dialogue: the scope menu, the address prompts and the listing
// question, answered line by line on standard input.
#pragma once

#include <cstdio>
#include <string>

namespace qlx {

// One answer line: its first ANSWER_MAX characters are kept, the rest of the
// line is read and dropped.
constexpr size_t ANSWER_BUFFER = 132;
constexpr size_t ANSWER_MAX = ANSWER_BUFFER - 1;

enum ScopeSelection { SCOPE_MODULE = 1, SCOPE_PCU = 2, SCOPE_LOOP = 3 };

constexpr int MAX_LOOP = 9;
constexpr int MAX_PCU = 99;
constexpr int MAX_MODULE = 31;

struct DialogState {
    std::FILE* in = stdin;
    std::string answer;  // the answer buffer: the last line read
};

DialogState& dialog_state();

struct ScopeChoice {
    int selection = 0;
    int loop = -1;
    int pcu = -1;
    int module = -1;
};

// The texts made from the scope digits.
struct ScopeNames {
    std::string digits;        // "10503", "105", "1"
    std::string pattern;       // "10503???.DBF"
    std::string log_name;      // "10503xrf.log"
    std::string listing_name;  // "10503xrf.out"
};

// Reads one line into the answer buffer; false at end of input with nothing read.
bool read_answer();

// A decimal number at the start of the text (leading white space and a sign
// allowed, as a C scanf of %d reads it); false when there is none. Values too
// large for the dialogue's ranges come back as a large out-of-range value.
bool leading_number(const std::string& text, int& value);

// The scope menu and the address prompts; false at end of input.
bool ask_scope(ScopeChoice& choice);

// The listing question: listing says whether the answer was yes; false at
// end of input, which ends the run as at the other prompts.
bool ask_listing(bool& listing);

ScopeNames scope_names(const ScopeChoice& choice);

}  // namespace qlx
