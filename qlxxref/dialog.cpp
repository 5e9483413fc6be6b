/*
 * Runs the scope dialogue: read_answer fills the one shared answer buffer, leading_number takes a
 * number from it, and the menu and address prompts repeat until that number is in range. End of
 * input is passed up as false. scope_names then turns a completed choice into the digits, search
 * pattern and file names.
 */
#include "qlxxref/dialog.h"

#include <cstdio>

#include "qlxxref/console.h"

namespace qlx {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One address prompt, repeated at the same place until the number is in range.
bool ask_address(int row, const char* prompt, int max, int& value) {
    value = -1;
    // Text without a number leaves value as it was, still out of range, so the prompt comes again.
    while (value < 0 || value > max) {
        print_at(row, 28, prompt);
        if (!read_answer()) return false;
        put_text("\n");
        leading_number(dialog_state().answer, value);
    }
    return true;
}

}  // namespace

DialogState& dialog_state() {
    static DialogState s;
    return s;
}

bool read_answer() {
    DialogState& s = dialog_state();
    std::string line;
    int c;
    bool any = false;
    // The question is on the screen before the answer is read.
    std::fflush(console_state().out);
    std::fflush(stdout);
    while ((c = std::fgetc(s.in)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < ANSWER_MAX) line += static_cast<char>(c);
    }
    // An empty line counts as an answer; at end of input the earlier answer stays in the buffer.
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    s.answer = line;
    return true;
}

bool leading_number(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Held at each digit, so a long run of digits cannot overflow n.
        if (n > 1000000) n = 1000000;
    }
    value = static_cast<int>(negative ? -n : n);
    return true;
}

bool ask_scope(ScopeChoice& choice) {
    DialogState& s = dialog_state();
    choice = ScopeChoice{};
    while (choice.selection < SCOPE_MODULE || choice.selection > SCOPE_LOOP) {
        clear_screen();
        print_at(3, 28, "1. WITHIN 1 MODULE ONLY\n");
        print_at(4, 28, "2. WITHIN 1 PCU ONLY\n");
        print_at(5, 28, "3. WITHIN 1 LOOP ONLY\n");
        print_at(7, 31, "Enter your selection: ");
        if (!read_answer()) return false;
        put_text("\n");
        leading_number(s.answer, choice.selection);
    }
    clear_screen();
    if (!ask_address(3, "LOOP ADDRESS: ", MAX_LOOP, choice.loop)) return false;
    // Addresses not asked for stay -1: a PCU choice leaves module unset, a loop choice both
    // others.
    if (choice.selection != SCOPE_LOOP && !ask_address(4, "PCU ADDRESS: ", MAX_PCU, choice.pcu)) return false;
    if (choice.selection == SCOPE_MODULE && !ask_address(5, "MODULE ADDRESS: ", MAX_MODULE, choice.module))
        return false;
    return true;
}

bool ask_listing(bool& listing) {
    clear_screen();
    print_at(5, 5, "Do you wish a text cross_reference list(Y or N)? ");
    listing = false;
    if (!read_answer()) return false;
    const std::string& a = dialog_state().answer;
    // The first character alone decides, so a blank before the Y means no.
    listing = !a.empty() && (a[0] == 'Y' || a[0] == 'y');
    return true;
}

ScopeNames scope_names(const ScopeChoice& choice) {
    char buf[16];
    ScopeNames n;
    std::snprintf(buf, sizeof buf, "%1.1d", choice.loop);
    n.digits = buf;
    if (choice.selection != SCOPE_LOOP) {
        // Two digits keep the positions fixed: loop 1, PCU 5 and module 3 give 10503, not 153.
        std::snprintf(buf, sizeof buf, "%02d", choice.pcu);
        n.digits += buf;
    }
    if (choice.selection == SCOPE_MODULE) {
        std::snprintf(buf, sizeof buf, "%02d", choice.module);
        n.digits += buf;
    }
    n.pattern = "X???????.DBF";
    n.pattern.replace(0, n.digits.size(), n.digits);
    n.log_name = n.digits + "xrf.log";
    n.listing_name = n.digits + "xrf.out";
    return n;
}

}  // namespace qlx
