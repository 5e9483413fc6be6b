/*
 * Parses two built-in text lines into class records and works out the small formulas they hold in
 * 16-bit arithmetic. init_class_lines must run before any lookup, as find_class searches the list
 * it fills. A fault in a line ends the program, while a fault in a formula gives the value 0 and,
 * to a caller of eval_with_x that asks, an error code. eval_slot keeps results, so a formula is
 * not worked out anew for each call.
 */
#include "qlxxref/classline.h"

#include <cctype>
#include <new>
#include <optional>

#include "qlxxref/log.h"

namespace qlx {

// A line is a code, a tab, then "name:expression;" for each slot, closed by a newline. Slots are
// later fetched by position and not by name, so their order matters. With x = 3, "(x-1)*10+2"
// gives 22.
const char* const CLASS_LINE_7 =
    "7\tCOUNT_OFFSET:0;XREF_LOC:(x-1)*10+2;XREF_LOC_QB:16+(x-1)*20;DESC:20+(x-1)*20;CONE:130;CTWO:35;H:14;L:120;\n";
const char* const CLASS_LINE_8 = "8\tNULL_OFFSET:0;XREF_LOC:0;XREF_LOC_QB:30;DESC:14;CONE:130;CTWO:35;H:14;L:120;\n";

ClassState& class_state() {
    static ClassState s;
    return s;
}

namespace {

[[noreturn]] void line_error(const char* message) {
    screen_message("%s", message);
    fatal_exit(1);
}

constexpr const char* FORMAT_ERROR = "Error: illegal format in initfile\n";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Keeps the low 16 bits as a signed value: 40000 becomes 40000 - 65536 = -25536.
int16_t wrap16(long v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xffff)); }

// One evaluation: the x-substituted text, its reading position and the
// one-token push-back.
struct Token {
    std::string text;
    bool number = false;
};

// A recursive descent parser: sums call products, products call primaries, and a parenthesis calls
// sums again. An empty token means the end or an error, so err is tested before the token each
// time. One push-back is enough, because each level looks only one token ahead.
class Evaluator {
public:
    explicit Evaluator(std::string text) : text_(std::move(text)) {}

    int16_t parse_sum(int& err) {
        int16_t value = parse_product(err);
        if (err) return 0;
        // The loop works from left to right, so 10-3-2 is 5.
        for (;;) {
            std::optional<Token> t = next_expr_token(err);
            if (err) return 0;
            if (!t) return value;
            if (t->number || (t->text != "+" && t->text != "-")) {
                // The token belongs to a caller: a ")" goes back for the primary that opened the
                // parenthesis.
                push_back_token(*t);
                return value;
            }
            int16_t rhs = parse_product(err);
            if (err) return 0;
            value = t->text == "+" ? wrap16(long(value) + rhs) : wrap16(long(value) - rhs);
        }
    }

private:
    int16_t parse_product(int& err) {
        int16_t value = parse_primary(err);
        if (err) return 0;
        for (;;) {
            std::optional<Token> t = next_expr_token(err);
            if (err) return 0;
            if (!t) return value;
            // "*", "/" and "%" are used up here before parse_sum sees the next "+" or "-", which
            // gives them precedence: 2+3*4 is 14.
            if (t->number || (t->text != "*" && t->text != "/" && t->text != "%")) {
                push_back_token(*t);
                return value;
            }
            int16_t rhs = parse_primary(err);
            if (err) return 0;
            if (t->text == "*") {
                value = wrap16(long(value) * rhs);
                continue;
            }
            // A divide trap in 16 bits: by zero, and -32768 / -1 (also for %).
            if (rhs == 0 || (value == -32768 && rhs == -1)) {
                err = EXPR_DIVIDE_ERROR;
                return 0;
            }
            // Both round toward zero as in C++: -7/2 is -3 and -7%2 is -1.
            value = t->text == "/" ? static_cast<int16_t>(value / rhs) : static_cast<int16_t>(value % rhs);
        }
    }

    int16_t parse_primary(int& err) {
        std::optional<Token> t = next_expr_token(err);
        if (err) return 0;
        if (!t) {
            err = EXPR_END;
            return 0;
        }
        if (t->number) return number_value(t->text);
        if (t->text == "(") {
            int16_t value = parse_sum(err);
            if (err) return 0;
            std::optional<Token> close = next_expr_token(err);
            if (err) return 0;
            if (!close || close->number || close->text != ")") {
                err = EXPR_MISSING_PAREN;
                return 0;
            }
            return value;
        }
        // There is no unary sign, so an expression or parenthesis that begins with "-" ends here.
        err = EXPR_UNEXPECTED_OPERATOR;
        return 0;
    }

    // The digits from the token's start up to its first point; a token that
    // begins with a point is 0.
    static int16_t number_value(const std::string& text) {
        long v = 0;
        for (char c : text) {
            if (!is_digit(c)) break;
            // Masking at each digit keeps a long number from overflowing: 70000 becomes 70000 -
            // 65536 = 4464.
            v = (v * 10 + (c - '0')) & 0xffff;
        }
        return wrap16(v);
    }

    std::optional<Token> next_expr_token(int& err) {
        if (pushed_) {
            Token t = *pushed_;
            pushed_.reset();
            t.number = !t.text.empty() && is_digit(t.text[0]);
            return t;
        }
        if (pos_ >= text_.size()) return std::nullopt;
        char c = text_[pos_];
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '(' || c == ')') {
            ++pos_;
            return Token{std::string(1, c), false};
        }
        if (is_digit(c) || c == '.') {
            size_t start = pos_;
            while (pos_ < text_.size() && (is_digit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
            if (pos_ - start > static_cast<size_t>(MAX_TOKEN_TEXT)) {
                err = EXPR_TOO_LONG;
                return std::nullopt;
            }
            return Token{text_.substr(start, pos_ - start), true};
        }
        // Any other character, a blank included, ends the expression just as the end of the text
        // does.
        return std::nullopt;
    }

    void push_back_token(const Token& t) { pushed_ = t; }

    std::string text_;
    size_t pos_ = 0;
    std::optional<Token> pushed_;
};

}  // namespace

// A state machine: 0 skips leading space, 1 reads the code, 2 a name, 3 an expression, 4 is the
// end. Some changes of state leave p where it is, so that the next state sees the same character.
void parse_class_line(std::string_view line, ClassRecord& record) {
    int state = 0;
    int slot = 0;  // index of slot i (i - 1)
    long code = 0;
    std::string* target = nullptr;
    size_t limit = 0;
    size_t p = 0;
    // Past the end this gives a zero character, which no state accepts, so a line without its
    // newline is refused and the loop cannot run on.
    auto at = [&](size_t k) { return k < line.size() ? line[k] : '\0'; };
    auto collect = [&](char c) {
        // Tested before the character is added, so a name or expression may fill its limit
        // exactly.
        if (!target || target->size() >= limit) line_error(FORMAT_ERROR);
        *target += c;
    };
    auto start_name = [&] {
        if (slot < MAX_CLASS_SLOTS) {
            target = &record.slots[slot].name;
            target->clear();
            limit = MAX_SLOT_NAME;
        } else {
            target = nullptr;  // no ninth slot: anything more is refused
        }
    };
    while (state != 4) {
        char c = at(p);
        switch (state) {
        case 0:
            if (is_space(c))
                ++p;
            else
                state = 1;
            break;
        case 1:
            if (c == '\t') {
                record.code = static_cast<int16_t>(code);
                start_name();
                state = 2;
            } else if (is_digit(c)) {
                code = code * 10 + (c - '0');
                // Tested after each digit, so code never grows past 327679 and cannot overflow.
                if (code > 32767) line_error(FORMAT_ERROR);  // no 16-bit class code
            } else {
                line_error(FORMAT_ERROR);
            }
            ++p;
            break;
        case 2:
            if (c == ':') {
                if (!target) line_error(FORMAT_ERROR);
                target = &record.slots[slot].expr;
                target->clear();
                limit = MAX_SLOT_EXPR;
                state = 3;
            } else if (c == '\n') {
                state = 4;
            } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
                collect(c);
            } else {
                line_error("Error: illegal character in variable\n");
            }
            ++p;
            break;
        case 3:
            if (c == ';') {
                // After the eighth slot's ";" slot is 8 and target is null, and only a newline is
                // then accepted.
                ++slot;
                start_name();
                state = 2;
                ++p;
            } else if (c == '\n') {
                // p stays on the newline, which state 2 then takes as the end, so the last
                // expression needs no ";".
                state = 2;
            } else if (is_digit(c) || c == 'x' || std::ispunct(static_cast<unsigned char>(c))) {
                collect(c);
                ++p;
            } else {
                line_error("Illegal character in expression\n");
            }
            break;
        }
    }
}

void init_class_lines() {
    ClassState& s = class_state();
    s.classes.clear();
    for (const char* line : {CLASS_LINE_7, CLASS_LINE_8}) {
        try {
            // The record is made in the list first and filled in place. Each goes to the front, so
            // class 8 is searched before class 7.
            s.classes.emplace_front();
        } catch (const std::bad_alloc&) {
            screen_message("Memory Allocation error in class init\n");
            fatal_exit(1);
        }
        parse_class_line(line, s.classes.front());
    }
}

// x is replaced as text, not as a value: "2x" with x = 3 becomes "23". A negative x puts a "-"
// where a number must stand, so "(x-1)" with x = -2 is refused and gives 0.
int16_t eval_with_x(std::string_view expression, int x, int* error) {
    std::string text;
    std::string digits = std::to_string(x);
    for (char c : expression) {
        if (c == 'x')
            text += digits;
        else
            text += c;
    }
    int err = EXPR_OK;
    int16_t value = 0;
    // The limit applies to the text after the replacement, so a long x can exceed it where a short
    // one does not.
    if (text.size() > static_cast<size_t>(MAX_EXPR_TEXT)) {
        err = EXPR_TOO_LONG;
    } else {
        Evaluator ev(std::move(text));
        value = ev.parse_sum(err);
    }
    if (error) *error = err;
    return err ? 0 : value;
}

int16_t eval_slot(const ClassRecord& record, int slot, int x) {
    if (slot < 0 || slot >= MAX_CLASS_SLOTS) return 0;
    const std::string& expr = record.slots[slot].expr;
    // A value depends on the expression's text and x only; the few the
    // blocks of a run need are kept, each checked against its text.
    struct Kept {
        std::string expr;
        int x = 0;
        int16_t value = 0;
        bool used = false;
    };
    static std::array<Kept, 256> kept;
    // Each key has one place: slot 1, x 2 and code 7 give 31 + 16 + 7 = 54. Keys that share a
    // place overwrite each other, and the comparison below turns a mismatch into a new evaluation,
    // never a wrong value.
    Kept& k =
        kept[(static_cast<unsigned>(slot) * 31u + static_cast<unsigned>(x) * 8u + static_cast<unsigned>(record.code)) %
             kept.size()];
    if (!k.used || k.x != x || k.expr != expr) {
        k.expr = expr;
        k.x = x;
        // A formula that fails is kept as 0 like any other result.
        k.value = eval_with_x(expr, x);
        k.used = true;
    }
    return k.value;
}

const ClassRecord* find_class(int code) {
    for (const ClassRecord& r : class_state().classes)
        if (r.code == code) return &r;
    return nullptr;
}

int is_known_class(int type) { return find_class(type) ? 1 : 0; }

ClassConstants fetch_constant(const int16_t* block) {
    // The block's first word is its class code.
    const ClassRecord* r = find_class(block[0]);
    if (!r) {
        log_message("Error in routine fetch_constant can not find class %d \n", block[0]);
        fatal_exit(1);
    }
    ClassConstants c;
    // These four are plain numbers in both built-in lines, so the x of 1 does not affect them.
    c.cone = eval_slot(*r, SLOT_CONE, 1);
    c.ctwo = eval_slot(*r, SLOT_CTWO, 1);
    c.h = eval_slot(*r, SLOT_H, 1);
    c.l = eval_slot(*r, SLOT_L, 1);
    return c;
}

}  // namespace qlx
