// Class lines: for each block class, where its references lie in the shape
// and in the block record, and how xref texts of the class are spaced. Each
// slot holds an integer expression in x, the reference number.
//
// Line syntax: optional white space, the class code in digits, a TAB, then
// up to MAX_CLASS_SLOTS slots "NAME:EXPRESSION;", then a line feed.
// Expressions: decimal numbers, x, + - * / % and parentheses, 16-bit signed
// values; + - * wrap, / truncates towards zero, % takes the dividend's sign;
// operators of one level group from the left.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace qlx {

constexpr int MAX_CLASS_SLOTS = 8;
constexpr int MAX_SLOT_NAME = 15;
constexpr int MAX_SLOT_EXPR = 34;
constexpr int MAX_EXPR_TEXT = 49;  // an expression with x replaced by its digits
constexpr int MAX_TOKEN_TEXT = 29;

// Slots by position (slot 1 is index 0).
enum ClassSlotIndex {
    SLOT_COUNT_OFFSET = 0,  // COUNT_OFFSET (class 7) or NULL_OFFSET (class 8)
    SLOT_XREF_LOC = 1,      // shape body word of reference x's connection point
    SLOT_XREF_LOC_QB = 2,   // block word where reference x's 10-character slot begins
    SLOT_DESC = 3,          // block word just before reference x's 30-character description
    SLOT_CONE = 4,          // horizontal step between added xref texts
    SLOT_CTWO = 5,          // vertical step between their rows
    SLOT_H = 6,
    SLOT_L = 7,  // width of an added xref text
};

struct ClassSlot {
    std::string name;  // at most MAX_SLOT_NAME characters
    std::string expr;  // at most MAX_SLOT_EXPR characters
};

struct ClassRecord {
    int16_t code = 0;
    std::array<ClassSlot, MAX_CLASS_SLOTS> slots;  // slots a line does not give stay empty
};

struct ClassState {
    std::list<ClassRecord> classes;  // newest first: class 8, then class 7
};

ClassState& class_state();

extern const char* const CLASS_LINE_7;
extern const char* const CLASS_LINE_8;

// Start-up: parses the two built-in lines into a fresh class list.
void init_class_lines();

// Fills the record from a class line. A syntax error, or a name, expression
// or slot beyond the record's limits, prints its message on the screen and
// ends the program with exit code 1.
void parse_class_line(std::string_view line, ClassRecord& record);

// Evaluator error codes (the value is then 0).
constexpr int EXPR_OK = 0;
constexpr int EXPR_UNEXPECTED_OPERATOR = -2;
constexpr int EXPR_MISSING_PAREN = -3;
constexpr int EXPR_END = -4;
constexpr int EXPR_DIVIDE_ERROR = -5;  // division or remainder by zero, or -32768 / -1
constexpr int EXPR_TOO_LONG = -6;      // text or token over its limit

// The value of the expression with x standing for the given number; 0 when
// it is malformed. The error code, when wanted, goes to *error.
int16_t eval_with_x(std::string_view expression, int x, int* error = nullptr);

// The slot's expression of a class record evaluated at x.
int16_t eval_slot(const ClassRecord& record, int slot, int x);

// The first class record with that code, nullptr when there is none.
const ClassRecord* find_class(int code);

// 1 when a class record has that code, else 0.
int is_known_class(int type);

struct ClassConstants {
    int16_t cone = 0, ctwo = 0, h = 0, l = 0;
};

// CONE, CTWO, H and L of the block's class (word 0 of the block record), each
// at x = 1. No class record for it: "Error in routine fetch_constant can not
// find class %d \n" (log and screen), exit code 1.
ClassConstants fetch_constant(const int16_t* block);

}  // namespace qlx
